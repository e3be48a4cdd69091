#include "audio/WriteJob.h"

#include <new>
#include <vector>

namespace {
TCopyOutcome Copy(AudioLib::Handle stream, TAudioWriter &writer,
                  const std::function<bool(qint64)> &afterBlock) {
  const qint64 block = writer.BlockBytes();
  std::vector<int16_t> pcm(size_t(block / 2));
  TCopyOutcome out;
  while (AudioLib::ChannelState(stream) != AudioLib::StateStopped) {
    const qint64 n = qMax<qint64>(0, AudioLib::ChannelReadData(stream, pcm.data(), block));
    if (n > 0)
      out.error = writer.Write(pcm.data(), n);
    if (out.error != TWriteError::None)
      break;
    if (!afterBlock(n)) {
      out.result = TCopyResult::Stopped;
      break;
    }
  }
  // Data that stop decoding are no shorter song: the file fails, and goes.
  if (out.error == TWriteError::None && out.result == TCopyResult::Completed &&
      AudioLib::ChannelDecodeFailed(stream)) {
    writer.Discard();
    return {TCopyResult::Failed, TWriteError::SourceFile};
  }
  const TWriteError finished = writer.Finish();
  if (out.error == TWriteError::None)
    out.error = finished;
  if (out.error != TWriteError::None)
    out.result = TCopyResult::Failed;
  return out;
}
} // namespace

TCopyOutcome WriteStream(AudioLib::Handle stream, TAudioWriter &writer,
                         const std::function<bool(qint64)> &afterBlock) {
  try {
    return Copy(stream, writer, afterBlock);
  } catch (const std::bad_alloc &) {
    // The job's own failure, reported as such; the next job may fare better.
    writer.Discard();
    return {TCopyResult::Failed, TWriteError::NotEnoughMemory};
  }
}
