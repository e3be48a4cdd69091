#include "platform/tags/MpegFrames.h"

namespace MpegFrames {

namespace {

// The length of the MPEG audio frame whose header starts at p, or 0 when
// these four bytes start none (free bit rate counts as none: it cannot be
// followed to the next frame).
int FrameLength(const uchar *p) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
    return 0;
  const int version = (p[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
  const int layer = (p[1] >> 1) & 3;   // 1: III, 2: II, 3: I
  const int rateIndex = (p[2] >> 4) & 15, hzIndex = (p[2] >> 2) & 3;
  if (version == 1 || layer == 0 || rateIndex == 0 || rateIndex == 15 || hzIndex == 3)
    return 0;
  static const int kbps[2][3][15] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // 1, I
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // 1, II
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},     // 1, III
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // 2/2.5, I
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // 2/2.5, II
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};        // 2/2.5, III
  static const int hz[3] = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  const int rate = kbps[mpeg1 ? 0 : 1][3 - layer][rateIndex] * 1000;
  const int sampleHz = hz[hzIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  const int padding = (p[2] >> 1) & 1;
  if (layer == 3)
    return (12 * rate / sampleHz + padding) * 4;
  const int perSample = layer == 1 && !mpeg1 ? 72 : 144;
  return perSample * rate / sampleHz + padding;
}

} // namespace

bool HasFrames(const uchar *d, qint64 n, bool endsFile) {
  for (qint64 i = 0; i + 4 <= n; ++i) {
    const int len = FrameLength(d + i);
    if (len <= 0)
      continue;
    if (i + len + 4 <= n) {
      if (FrameLength(d + i + len) > 0)
        return true;
    } else if (endsFile && i + len == n) {
      return true;
    }
  }
  return false;
}

} // namespace MpegFrames
