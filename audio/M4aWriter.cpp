#include "audio/M4aWriter.h"

#include "platform/base/FileExists.h"
#include "platform/tags/Mp4Tags.h"

TWriteError TM4aWriter::Failed(TWriteError error, const QString &why) {
  failed_ = true;
  NoteCause(why);
  return error;
}

TWriteError TM4aWriter::Open(const QString &dest, const QString &source, const TPcmFormat &format, qint64) {
  if (!source.isEmpty() && SameFile(dest, source))
    return TWriteError::DestinationFile;
  failed_ = false;
  feed_ = std::make_unique<TStereoFeed>(format, 44100);
  dest_ = dest;
  if (aac_.Open(dest, kbps_))
    return TWriteError::None;
  return Failed(aac_.CreateFailed() ? TWriteError::DestinationFile : TWriteError::InitializingStream,
                aac_.Error());
}

TWriteError TM4aWriter::Drain() {
  std::vector<int16_t> &pcm = feed_->Out();
  const bool ok = pcm.empty() || aac_.Write(pcm.data(), qint64(pcm.size() / 2));
  pcm.clear();
  return ok ? TWriteError::None : Failed(TWriteError::WritingM4a, aac_.Error());
}

TWriteError TM4aWriter::Write(const double *samples, qint64 frames) {
  return feed_->Push(samples, frames) ? Drain() : Failed(TWriteError::WritingM4a, "the resampler failed");
}

TWriteError TM4aWriter::Finish() {
  const bool drained = feed_ && feed_->Flush() && Drain() == TWriteError::None;
  const bool ok = aac_.Finish() && drained;
  if (failed_)
    return TWriteError::WritingM4a; // the failure already reported
  if (!ok)
    return Failed(TWriteError::WritingM4a, aac_.Error());
  const QString smpb = Mp4Tags::ItunSmpb(aac_.Delay(), aac_.CodedFrames() - aac_.Delay() - aac_.Frames(),
                                         aac_.Frames());
  QString why;
  return Mp4Tags::Write(dest_, Tags(), smpb, &why) ? TWriteError::None
                                                   : Failed(TWriteError::WritingM4a, why);
}
