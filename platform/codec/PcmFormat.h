#pragma once
// The sample format of a song as its file holds it: what a converter reads
// from the source and what a lossless output keeps.
#include <QtGlobal>
#include <cmath>
#include <cstdint>

struct TPcmFormat {
  int Rate = 44100;  // frames a second
  int Channels = 2;
  int Bits = 16;     // 8, 16, 24 or 32 per sample
  bool Float = false; // IEEE floating point (Bits 32), else signed integers
  // Which speakers the channels feed, in WAVE_FORMAT_EXTENSIBLE's bits
  // (front left 0x1, front right 0x2, centre 0x4, LFE 0x8...); 0: the usual
  // layout for the count, DefaultChannelMask.
  uint32_t ChannelMask = 0;

  // 16-bit stereo at 44100 Hz: what a CD holds and what playback delivers.
  bool IsCd() const { return Rate == 44100 && Channels == 2 && Bits == 16 && !Float; }
  uint32_t Mask() const;
  bool operator==(const TPcmFormat &) const = default;
};

// The layouts WAVE and FLAC assume for 1 to 8 channels (mono is front
// centre; 6 is 5.1; 8 is 7.1); 0 for more.
uint32_t DefaultChannelMask(int channels);
inline uint32_t TPcmFormat::Mask() const { return ChannelMask ? ChannelMask : DefaultChannelMask(Channels); }

inline uint32_t DefaultChannelMask(int channels) {
  static constexpr uint32_t masks[] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x70F, 0x63F};
  return channels >= 1 && channels <= 8 ? masks[channels] : 0;
}

// A sample at full scale ±1 as a `bits`-bit integer: rounded, clipped. Exact
// for samples read from integers of up to that many bits.
inline int32_t ToInteger(double x, int bits) {
  const double full = std::ldexp(1.0, bits - 1);
  const double v = std::nearbyint(x * full);
  return int32_t(v >= full ? full - 1 : v < -full ? -full : v);
}
