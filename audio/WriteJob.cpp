#include "audio/WriteJob.h"

#include <new>
#include <vector>

namespace {
TCopyOutcome Copy(AudioLib::Handle stream, TAudioWriter &writer, const QString &dest, const QString &source,
                  const std::function<bool(qint64)> &afterBlock) {
  const TPcmFormat format = AudioLib::ChannelFormat(stream);
  // The length in the stream's own frames, for the writers that plan ahead.
  const qint64 frames = qMax<qint64>(0, AudioLib::ChannelLengthBytes(stream)) / 4 * format.Rate /
                        AudioLib::OutputRate;
  TCopyOutcome out;
  out.error = writer.Open(dest, source, format, frames);
  if (out.error != TWriteError::None) {
    out.result = TCopyResult::Failed;
    return out;
  }
  out.notice = writer.Notice();
  const qint64 block = writer.BlockFrames();
  std::vector<double> samples(size_t(block * format.Channels));
  qint64 counted = 0;
  while (AudioLib::ChannelState(stream) != AudioLib::StateStopped) {
    const qint64 n = qMax<qint64>(0, AudioLib::ChannelReadSamples(stream, samples.data(), block));
    if (n > 0)
      out.error = writer.Write(samples.data(), n);
    if (out.error != TWriteError::None)
      break;
    const qint64 at = qMax<qint64>(counted, AudioLib::ChannelPositionBytes(stream));
    const qint64 delivered = at - counted;
    counted = at;
    if (!afterBlock(delivered)) {
      out.result = TCopyResult::Stopped;
      break;
    }
  }
  // Data that stop decoding are no shorter song: the file fails, and goes.
  if (out.error == TWriteError::None && out.result == TCopyResult::Completed &&
      AudioLib::ChannelDecodeFailed(stream)) {
    writer.Discard();
    return {TCopyResult::Failed, TWriteError::SourceFile, out.notice};
  }
  const TWriteError finished = writer.Finish();
  if (out.error == TWriteError::None)
    out.error = finished;
  if (out.error != TWriteError::None)
    out.result = TCopyResult::Failed;
  return out;
}
} // namespace

TCopyOutcome WriteStream(AudioLib::Handle stream, TAudioWriter &writer, const QString &dest,
                         const QString &source, const std::function<bool(qint64)> &afterBlock) {
  try {
    return Copy(stream, writer, dest, source, afterBlock);
  } catch (const std::bad_alloc &) {
    // The job's own failure, reported as such; the next job may fare better.
    writer.Discard();
    return {TCopyResult::Failed, TWriteError::NotEnoughMemory, {}};
  }
}
