#include "audio/OpusWriter.h"

#include "platform/base/FileExists.h"
#include "platform/tags/TagBlocks.h"

TWriteError TOpusWriter::Failed(TWriteError error) {
  failed_ = true;
  NoteCause(opus_.Error());
  return error;
}

TWriteError TOpusWriter::Open(const QString &dest, const QString &source, const TPcmFormat &format, qint64) {
  if (!source.isEmpty() && SameFile(dest, source))
    return TWriteError::DestinationFile;
  failed_ = false;
  feed_ = std::make_unique<TStereoFeed>(format, 44100);
  const auto comments = TagBlocks::VorbisComments(Tags());
  if (opus_.Open(dest, kbps_, comments))
    return TWriteError::None;
  return Failed(opus_.CreateFailed() ? TWriteError::DestinationFile : TWriteError::InitializingStream);
}

TWriteError TOpusWriter::Drain() {
  std::vector<int16_t> &pcm = feed_->Out();
  const bool ok = pcm.empty() || opus_.Write(pcm.data(), int(pcm.size() / 2));
  pcm.clear();
  return ok ? TWriteError::None : Failed(TWriteError::WritingOpus);
}

TWriteError TOpusWriter::Write(const double *samples, qint64 frames) {
  return feed_->Push(samples, frames) ? Drain() : Failed(TWriteError::WritingOpus);
}

TWriteError TOpusWriter::Finish() {
  const bool drained = feed_ && feed_->Flush() && Drain() == TWriteError::None;
  const bool ok = opus_.Finish() && drained;
  if (failed_)
    return TWriteError::WritingOpus; // the failure already reported
  return ok ? TWriteError::None : Failed(TWriteError::WritingOpus);
}
