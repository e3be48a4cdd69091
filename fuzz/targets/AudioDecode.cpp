// The song opening and decoding path: a file is refused or decodes, never
// delivering more than the length it claims nor failing to seek within it.
#include <QFile>
#include <vector>

#include "fuzz/targets/FuzzSupport.h"
#include "fuzz/targets/FuzzTargets.h"
#include "platform/audio/AudioLib.h"

namespace {

// Enough to reach the end of any small input; a header may claim hours.
constexpr qint64 kMaxDecodeBytes = 8 * AudioLib::BytesPerSecond;
constexpr qint64 kBlockBytes = 64 * 1024;

qint64 Drain(AudioLib::Handle h, qint64 limit) {
  std::vector<char> block(kBlockBytes);
  qint64 total = 0;
  while (total < limit) {
    const qint64 n = AudioLib::ChannelReadData(h, block.data(), kBlockBytes);
    FuzzCheck(n >= 0 && n % 4 == 0, "a decode read fails or splits a frame");
    if (n == 0)
      break;
    total += n;
  }
  return total;
}

void Decode(const char *fileName, const uint8_t *data, size_t size) {
  const QString path =
      FuzzScratchFile(fileName, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  const AudioLib::Handle h = AudioLib::StreamCreateFile(path, AudioLib::FlagDecode);
  if (!h)
    return;
  const qint64 length = AudioLib::ChannelLengthBytes(h);
  FuzzCheck(length >= 0 && length % 4 == 0, "an opened song has no whole-frame length");
  const qint64 read = Drain(h, qMin(length, kMaxDecodeBytes));
  FuzzCheck(read <= length, "a song delivers more than its length");
  if (AudioLib::ChannelSetPosition(h, length / 8 * 4))
    Drain(h, kBlockBytes);
  AudioLib::StreamFree(h);
}

} // namespace

void FuzzWavDecode(const uint8_t *data, size_t size) { Decode("song.wav", data, size); }

void FuzzMp3Decode(const uint8_t *data, size_t size) { Decode("song.mp3", data, size); }
