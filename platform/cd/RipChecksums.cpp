#include "platform/cd/RipChecksums.h"

#include <algorithm>
#include <cstdint>
#include <zlib.h>

namespace RipChecksums {

namespace {
// Frames AccurateRip leaves out at the disc's ends.
constexpr qint64 kArEdge = 5 * SectorFrames;
constexpr qint64 kCrc450First = 450 * SectorFrames; // from 0
// Frames the whole-disc CRC leaves out at each end.
constexpr qint64 kDiscEdge = 10 * SectorFrames;

inline quint32 Word(const int16_t *frame) {
  return quint32(quint16(frame[0])) | quint32(quint16(frame[1])) << 16;
}

quint32 Crc(quint32 crc, const int16_t *samples, qint64 frames) {
  const auto *bytes = reinterpret_cast<const Bytef *>(samples);
  qint64 left = frames * 4;
  while (left > 0) { // zlib takes at most 4 GB a call
    const uInt n = uInt(std::min<qint64>(left, 1 << 30));
    crc = quint32(crc32(crc, bytes, n));
    bytes += n;
    left -= n;
  }
  return crc;
}
} // namespace

TTrackChecksums::TTrackChecksums(qint64 lengthFrames, bool firstAudioTrack, bool lastAudioTrack,
                                 TDiscPart discPart)
    : from_(firstAudioTrack ? kArEdge : 1),
      to_(lastAudioTrack ? lengthFrames - kArEdge : lengthFrames) {
  cut_[0] = std::clamp<qint64>(discPart.from, 0, lengthFrames);
  cut_[1] = std::clamp<qint64>(discPart.to, cut_[0], lengthFrames);
  for (quint32 &c : crc_)
    c = quint32(crc32(0, nullptr, 0));
}

void TTrackChecksums::Add(const int16_t *samples, qint64 frames) {
  // Positions from 1 of this block's frames: pos_ + 1 ... pos_ + frames. The
  // counted part is found first, so the loop itself has no test.
  const qint64 lo = std::max(from_, pos_ + 1), hi = std::min(to_, pos_ + frames);
  quint32 v1 = v1_, h = hi_;
  for (qint64 p = lo; p <= hi; ++p) {
    const quint64 product = quint64(Word(samples + (p - pos_ - 1) * 2)) * quint64(quint32(p));
    v1 += quint32(product);
    h += quint32(product >> 32);
  }
  v1_ = v1;
  hi_ = h;

  const qint64 a = std::max(kCrc450First, pos_);
  const qint64 b = std::min(kCrc450First + SectorFrames, pos_ + frames);
  for (qint64 i = a; i < b; ++i)
    crc450_ += Word(samples + (i - pos_) * 2) * quint32(i - kCrc450First + 1);

  // The CRC32 in its three parts: before, within and after the disc's part.
  const qint64 bounds[4] = {0, cut_[0], cut_[1], INT64_MAX};
  for (int k = 0; k < 3; ++k) {
    const qint64 x = std::max(bounds[k], pos_), y = std::min(bounds[k + 1], pos_ + frames);
    if (x < y)
      crc_[k] = Crc(crc_[k], samples + (x - pos_) * 2, y - x);
  }
  pos_ += frames;
}

quint32 TTrackChecksums::Crc32() const {
  const qint64 tail = std::max<qint64>(0, pos_ - cut_[1]);
  const qint64 middle = std::clamp<qint64>(pos_ - cut_[0], 0, cut_[1] - cut_[0]);
  const quint32 c = quint32(crc32_combine(crc_[0], crc_[1], z_off_t(middle * 4)));
  return quint32(crc32_combine(c, crc_[2], z_off_t(tail * 4)));
}

TDiscCrc::TDiscCrc(qint64 discFrames) : frames_(discFrames), crc_(quint32(crc32(0, nullptr, 0))) {}

TDiscPart TDiscCrc::Part(qint64 trackFirst) const {
  return {kDiscEdge - trackFirst, frames_ - kDiscEdge - trackFirst};
}

void TDiscCrc::Add(const TTrackChecksums &track) {
  crc_ = quint32(crc32_combine(crc_, track.DiscCrc(), z_off_t(track.DiscFrames() * 4)));
}

TOffsetWindow OffsetWindow(qint64 trackFirst, qint64 trackFrames, qint64 discFrames,
                           int offset) {
  TOffsetWindow w;
  const qint64 first = trackFirst + offset, end = first + trackFrames; // raw, end exclusive
  const qint64 a = std::clamp<qint64>(first, 0, discFrames);
  const qint64 b = std::clamp<qint64>(end, 0, discFrames);
  w.silenceBefore = std::clamp<qint64>(a - first, 0, trackFrames);
  w.rawFirst = a;
  w.rawFrames = std::max<qint64>(0, b - a);
  w.silenceAfter = trackFrames - w.silenceBefore - w.rawFrames;
  return w;
}

} // namespace RipChecksums
