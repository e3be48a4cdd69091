#include "Mp3Frames.h"

namespace {
int U8(const QByteArray &b, int i) { return i < b.size() ? int(uchar(b[i])) : 0; }

bool ParseHeader(const QByteArray &b, int at, TMp3Frame *f) {
  const int h1 = U8(b, at + 1), h2 = U8(b, at + 2), h3 = U8(b, at + 3);
  if (at + 4 > b.size() || U8(b, at) != 0xFF || (h1 & 0xFE) != 0xFA) // MPEG-1, layer III
    return false;
  static const int kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int rates[4] = {44100, 48000, 32000, 0};
  *f = TMp3Frame();
  f->offset = at;
  f->crc = !(h1 & 1);
  f->kbps = kbps[h2 >> 4];
  f->rateHz = rates[(h2 >> 2) & 3];
  f->privateBit = h2 & 1;
  f->mode = h3 >> 6;
  f->copyright = h3 & 8;
  f->original = h3 & 4;
  if (!f->kbps || !f->rateHz)
    return false;
  f->bytes = 144000 * f->kbps / f->rateHz + ((h2 >> 1) & 1);
  const int side = f->mode == 3 ? 17 : 32;
  // LAME leaves its tag where it would start without the CRC: look in both places.
  for (const int crcBytes : {0, f->crc ? 2 : 0}) {
    const QByteArray id = b.mid(at + 4 + crcBytes + side, 4);
    f->infoTag = f->infoTag || id == "Info" || id == "Xing";
  }
  return true;
}
} // namespace

std::vector<TMp3Frame> Mp3Frames(const QByteArray &mp3) {
  int at = 0;
  if (mp3.startsWith("ID3") && mp3.size() >= 10)
    at = 10 + (U8(mp3, 6) << 21 | U8(mp3, 7) << 14 | U8(mp3, 8) << 7 | U8(mp3, 9));
  std::vector<TMp3Frame> frames;
  TMp3Frame f;
  while (ParseHeader(mp3, at, &f) && at + f.bytes <= mp3.size()) {
    frames.push_back(f);
    at += f.bytes;
  }
  return frames;
}
