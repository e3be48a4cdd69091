#include "audio/FlacWriter.h"

#include "platform/base/FileExists.h"
#include "platform/base/NativePath.h"
#include "platform/tags/TagBlocks.h"

TWriteError TFlacWriter::Failed(TWriteError error) {
  failed_ = true;
  NoteCause(QString::fromStdString(flac_.Error()));
  return error;
}

TWriteError TFlacWriter::Open(const QString &dest, const QString &source, const TPcmFormat &format,
                              qint64 frames) {
  if (!source.isEmpty() && SameFile(dest, source))
    return TWriteError::DestinationFile;
  failed_ = false;
  format_ = LosslessFormat(format, bits_, false);
  const TFlacEncoder::TPicture cover{Tags().Cover.Mime.toStdString(),
                                     Tags().Cover.Description.toStdString(), Tags().Cover.Data};
  if (flac_.Open(NativePath(dest).toStdString(), format_, frames, level_, TagBlocks::VorbisComments(Tags()),
                 &cover))
    return TWriteError::None;
  return Failed(flac_.CreateFailed()  ? TWriteError::DestinationFile
                : flac_.WriteFailed() ? TWriteError::WritingFlac
                                      : TWriteError::InitializingStream);
}

TWriteError TFlacWriter::Write(const double *samples, qint64 frames) {
  ints_.resize(size_t(frames * format_.Channels));
  for (size_t i = 0; i < ints_.size(); ++i)
    ints_[i] = ToInteger(samples[i], format_.Bits);
  return flac_.Write(ints_.data(), size_t(frames)) ? TWriteError::None : Failed(TWriteError::WritingFlac);
}

TWriteError TFlacWriter::Finish() {
  const bool ok = flac_.Finish();
  if (failed_)
    return TWriteError::WritingFlac; // the failure already reported
  return ok ? TWriteError::None : Failed(TWriteError::FinalizingFlac);
}
