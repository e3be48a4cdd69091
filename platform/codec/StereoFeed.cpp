#include "platform/codec/StereoFeed.h"

#include <bit>
#include <cmath>
#include <soxr.h>

namespace {
// Each speaker's share of the left and right side, by its WAVE mask bit.
struct TWeight {
  uint32_t bit;
  double left, right;
};
constexpr double kMinus3dB = 0.7071067811865476;
const TWeight kWeights[] = {
    {0x1, 1, 0},           {0x2, 0, 1},          {0x4, kMinus3dB, kMinus3dB}, {0x8, 0, 0},
    {0x10, kMinus3dB, 0},  {0x20, 0, kMinus3dB}, {0x40, 1, 0},                {0x80, 0, 1},
    {0x100, 0.5, 0.5},     {0x200, kMinus3dB, 0}, {0x400, 0, kMinus3dB},      {0x800, 0.5, 0.5},
    {0x1000, kMinus3dB, 0}, {0x2000, 0.5, 0.5},   {0x4000, 0, kMinus3dB},      {0x8000, kMinus3dB, 0},
    {0x10000, 0.5, 0.5},   {0x20000, 0, kMinus3dB},
};
} // namespace

void TStereoFeed::SoxrDeleter::operator()(soxr *s) const { soxr_delete(s); }
TStereoFeed::~TStereoFeed() = default;

int TStereoFeed::Mp3Rate(int r) {
  if (r == 32000 || r == 44100 || r == 48000)
    return r;
  if (r % 11025 == 0)
    return 44100;
  if (r < 32000 && 32000 % r == 0)
    return 32000;
  return r < 44100 && r > 32000 ? 44100 : 48000;
}

TStereoFeed::TStereoFeed(const TPcmFormat &source, int rate) : source_(source), rate_(rate) {
  const int n = source.Channels;
  left_.assign(size_t(n), 0.5);
  right_.assign(size_t(n), 0.5);
  if (n == 1) {
    left_[0] = right_[0] = 1;
  } else if (n == 2) {
    left_ = {1, 0};
    right_ = {0, 1};
  } else {
    // The n-th channel feeds the n-th speaker of the mask.
    uint32_t mask = source.Mask();
    for (int c = 0; c < n && mask; ++c) {
      const uint32_t bit = mask & -mask;
      mask &= mask - 1;
      for (const TWeight &w : kWeights)
        if (w.bit == bit) {
          left_[size_t(c)] = w.left;
          right_[size_t(c)] = w.right;
        }
    }
    double l = 0, r = 0;
    for (int c = 0; c < n; ++c) {
      l += left_[size_t(c)];
      r += right_[size_t(c)];
    }
    for (int c = 0; c < n; ++c) {
      left_[size_t(c)] /= l > 0 ? l : 1;
      right_[size_t(c)] /= r > 0 ? r : 1;
    }
  }
  if (rate_ != source.Rate) {
    soxr_error_t err = nullptr;
    // No dither: the same file always encodes to the same bytes.
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    soxr_.reset(soxr_create(source.Rate, rate_, 2, &err, &io, &q, nullptr));
    if (err)
      soxr_.reset();
  }
}

QString TStereoFeed::Notice() const {
  QStringList said;
  if (rate_ != source_.Rate)
    said << QString("resampled from %1 Hz to %2 Hz").arg(source_.Rate).arg(rate_);
  if (source_.Channels > 2)
    said << QString("%1 channels mixed down to stereo").arg(source_.Channels);
  return said.join(", ");
}

bool TStereoFeed::Push(const double *samples, qint64 frames) {
  const int n = source_.Channels;
  stereo_.resize(size_t(frames * 2));
  for (qint64 i = 0; i < frames; ++i) {
    const double *f = samples + i * n;
    double l = 0, r = 0;
    for (int c = 0; c < n; ++c) {
      l += f[c] * left_[size_t(c)];
      r += f[c] * right_[size_t(c)];
    }
    stereo_[size_t(i * 2)] = l;
    stereo_[size_t(i * 2 + 1)] = r;
  }
  if (rate_ != source_.Rate)
    return Resample(stereo_.data(), frames);
  const size_t at = out_.size();
  out_.resize(at + stereo_.size());
  for (size_t i = 0; i < stereo_.size(); ++i)
    out_[at + i] = int16_t(ToInteger(stereo_[i], 16));
  return true;
}

bool TStereoFeed::Resample(const double *stereo, qint64 frames) {
  if (!soxr_)
    return false;
  // With the input used up, a null input drains what the filter still holds.
  size_t used = 0;
  do {
    const size_t room = size_t(frames - qint64(used)) * size_t(rate_) / size_t(source_.Rate) + 1024;
    const size_t at = out_.size();
    out_.resize(at + room * 2);
    size_t idone = 0, odone = 0;
    const double *in = stereo ? stereo + used * 2 : nullptr;
    if (soxr_process(soxr_.get(), in, stereo ? size_t(frames) - used : 0, &idone, out_.data() + at, room,
                     &odone))
      return false;
    out_.resize(at + odone * 2);
    used += idone;
    if (!stereo && odone == 0)
      break;
  } while (stereo ? used < size_t(frames) : true);
  return true;
}

bool TStereoFeed::Flush() { return rate_ == source_.Rate || Resample(nullptr, 0); }
