#include "audio/OpusWriter.h"

#include "platform/base/FileExists.h"
#include "platform/tags/TagBlocks.h"

TWriteError TOpusWriter::Failed(TWriteError error) {
  failed_ = true;
  NoteCause(opus_.Error());
  return error;
}

TWriteError TOpusWriter::Open(const QString &dest, const QString &source) {
  if (!source.isEmpty() && SameFile(dest, source))
    return TWriteError::DestinationFile;
  failed_ = false;
  const auto comments = TagBlocks::VorbisComments(Tags());
  if (opus_.Open(dest, kbps_, comments))
    return TWriteError::None;
  return Failed(opus_.CreateFailed() ? TWriteError::DestinationFile : TWriteError::InitializingStream);
}

TWriteError TOpusWriter::Write(const int16_t *pcm, qint64 bytes) {
  return opus_.Write(pcm, int(bytes / 4)) ? TWriteError::None : Failed(TWriteError::WritingOpus);
}

TWriteError TOpusWriter::Finish() {
  const bool ok = opus_.Finish();
  if (failed_)
    return TWriteError::WritingOpus; // the failure already reported
  return ok ? TWriteError::None : Failed(TWriteError::WritingOpus);
}
