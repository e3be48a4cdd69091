// The MP3 encoder as the jobs use it, and MP3-producing jobs: a decode stream
// encoded to an MP3 file under the progress display.
#include <vector>

#include "audio/Mp3Writer.h"
#include "audio/Sndtools.h"
#include "platform/BladeEnc.h"

using namespace AudioLib;

void TTools::LoadEncoder() { EncoderMissing = !BladeEnc::Load(); }

int TTools::EncoderOpen(const QString &dest, int bitRate, qint64 sourceLength, bool crc,
                        bool original, bool priv, const QString &source) {
  SourceDone = 0;
  SourceLength = sourceLength;
  mp3_.reset();
  if (EncoderMissing) {
    ReportError("Interface Error");
    return -1;
  }
  auto writer = std::make_unique<TMp3Writer>();
  const QString failure = writer->Open(dest, bitRate, crc, original, priv, source);
  if (!failure.isEmpty()) {
    ReportError(failure);
    return -1;
  }
  mp3_ = std::move(writer);
  return mp3_->ChunkSamples();
}

int TTools::EncodeChunk(const int16_t *buffer, int size) {
  if (!buffer || !mp3_) {
    mp3_.reset();
    ReportError("Not Enough Memory");
    return -1;
  }
  // The last chunk is cut to the source's length.
  const qint64 bytes = qBound<qint64>(0, qMin<qint64>(size, SourceLength - SourceDone),
                                      qint64(mp3_->ChunkSamples()) * 2);
  qint64 written = 0;
  const QString failure = mp3_->Encode(buffer, int(bytes / 2), &written);
  if (!failure.isEmpty()) {
    mp3_.reset();
    ReportError(failure);
    return -1;
  }
  SourceDone += size;
  Mp3JobsDone += size;
  BlockDone(SourceDone, Mp3JobsDone);
  return int(written);
}

bool TTools::EncoderClose() {
  if (!mp3_)
    return false;
  const QString failure = mp3_->Close();
  mp3_.reset();
  if (!failure.isEmpty()) {
    ReportError(failure);
    return false;
  }
  EndJob("*** Completed ***", Mp3JobsDone);
  return true;
}

bool TTools::WriteMp3Job(const QString &headerLine, Handle stream, const QString &source,
                         const QString &dest, const aMp3Settings &mp3,
                         const std::function<bool()> &dataEnded) {
  const TStreamOwner owner{stream};
  const qint64 length = BeginJob(headerLine, stream, source, dest);
  if (length < 0)
    return false;
  const int chunk = EncoderOpen(dest, mp3.BitRate, length, mp3.Crc, mp3.Original, mp3.Private,
                                source);
  if (chunk < 0)
    return false;
  std::vector<int16_t> pcm(static_cast<size_t>(chunk));
  while (ChannelState(stream) != StateStopped) {
    if (Cancelled) {
      EncoderClose();
      return false;
    }
    // Only what was read is encoded and counted: a short read neither
    // repeats the previous chunk's tail nor runs the bars past their ends.
    const qint64 n = ChannelReadData(stream, pcm.data(), qint64(chunk) * 2);
    if (EncodeChunk(pcm.data(), int(qMax<qint64>(0, n))) < 0)
      return false;
  }
  if (dataEnded && !dataEnded()) {
    mp3_.reset();
    return false;
  }
  return EncoderClose();
}
