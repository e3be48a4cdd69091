#include "audio/FlacWriter.h"

#include "platform/base/FileExists.h"
#include "platform/tags/TagBlocks.h"
#include "platform/base/NativePath.h"

TWriteError TFlacWriter::Failed(TWriteError error) {
  failed_ = true;
  NoteCause(QString::fromStdString(flac_.Error()));
  return error;
}

TWriteError TFlacWriter::Open(const QString &dest, const QString &source) {
  if (!source.isEmpty() && SameFile(dest, source))
    return TWriteError::DestinationFile;
  failed_ = false;
  const auto comments = TagBlocks::VorbisComments(Tags());
  const QByteArray &cover = Tags().FrontCover;
  const std::string picture = cover.size() <= TagBlocks::kMaxEmbeddedCoverBytes
                                  ? cover.toStdString()
                                  : std::string();
  if (flac_.Open(NativePath(dest).toStdString(), level_, comments, picture))
    return TWriteError::None;
  return Failed(flac_.CreateFailed()  ? TWriteError::DestinationFile
                : flac_.WriteFailed() ? TWriteError::WritingFlac
                                      : TWriteError::InitializingStream);
}

TWriteError TFlacWriter::Write(const int16_t *pcm, qint64 bytes) {
  return flac_.Write(pcm, size_t(bytes / 4)) ? TWriteError::None
                                             : Failed(TWriteError::WritingFlac);
}

TWriteError TFlacWriter::Finish() {
  const bool ok = flac_.Finish();
  if (failed_)
    return TWriteError::WritingFlac; // the failure already reported
  return ok ? TWriteError::None : Failed(TWriteError::FinalizingFlac);
}
