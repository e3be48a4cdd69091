// The general decoder over FFmpeg, read from memory as from a file: the
// container's probe, the decode and the seeks. A file is refused with a
// reason or decodes, never delivering more than its length nor refusing a
// seek within it.
#include <vector>

#include "fuzz/targets/FuzzSupport.h"
#include "fuzz/targets/FuzzTargets.h"
#include "platform/codec/FfmpegStream.h"

namespace {
// Enough to reach the end of any small input; a header may claim hours.
constexpr qint64 kMaxFrames = 8 * 44100;
constexpr qint64 kBlockFrames = 4096;

qint64 Drain(TFfmpegStream &s, qint64 limit) {
  std::vector<int16_t> block(2 * kBlockFrames);
  qint64 total = 0;
  while (total < limit) {
    const qint64 n = s.Read(block.data(), kBlockFrames);
    FuzzCheck(n >= 0 && n <= kBlockFrames, "a read delivers more than was asked");
    if (n == 0)
      break;
    total += n;
  }
  return total;
}
} // namespace

void FuzzGeneralDecode(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  Ffmpeg::TError why = Ffmpeg::TError::None;
  const std::unique_ptr<TFfmpegStream> s = TFfmpegStream::OpenBytes(bytes, &why);
  FuzzCheck((s == nullptr) == (why != Ffmpeg::TError::None), "a refusal without a reason");
  if (!s)
    return;
  const qint64 length = s->LengthFrames();
  FuzzCheck(length > 0, "an opened song has no length");
  FuzzCheck(Drain(*s, qMin(length, kMaxFrames)) <= length, "a song delivers more than its length");
  for (const qint64 at : {length / 8, length - 1, qint64(0)}) {
    FuzzCheck(s->Seek(at), "a seek within the song is refused");
    Drain(*s, kBlockFrames);
  }
}
