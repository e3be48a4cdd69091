#include "platform/codec/Loudness.h"

#include <algorithm>
#include <cmath>
#include <ebur128.h>

struct TLoudness::TState {
  ebur128_state *st = nullptr;
  ~TState() {
    if (st)
      ebur128_destroy(&st);
  }
};

TLoudness::TLoudness(int channels, long rateHz) : channels_(channels) {
  if (channels <= 0 || rateHz <= 0)
    return;
  ebur128_state *st = ebur128_init(unsigned(channels), (unsigned long)rateHz,
                                   EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_TRUE_PEAK);
  if (st)
    state_.reset(new TState{st});
}

TLoudness::~TLoudness() = default;
TLoudness::TLoudness(TLoudness &&) noexcept = default;
TLoudness &TLoudness::operator=(TLoudness &&) noexcept = default;

bool TLoudness::Add(const int16_t *frames, size_t count) {
  return state_ && ebur128_add_frames_short(state_->st, frames, count) == EBUR128_SUCCESS;
}

double TLoudness::Integrated() const {
  double out = -HUGE_VAL;
  if (!state_ || ebur128_loudness_global(state_->st, &out) != EBUR128_SUCCESS)
    return -HUGE_VAL;
  return out;
}

namespace {
// The highest of the channels' peaks, by the library's call for one channel.
double Peak(ebur128_state *st, int channels, int (*of)(ebur128_state *, unsigned, double *)) {
  double peak = 0;
  for (int c = 0; st && c < channels; ++c) {
    double p = 0;
    if (of(st, unsigned(c), &p) == EBUR128_SUCCESS)
      peak = std::max(peak, p);
  }
  return peak;
}
} // namespace

double TLoudness::SamplePeak() const {
  return state_ ? Peak(state_->st, channels_, ebur128_sample_peak) : 0;
}
double TLoudness::TruePeak() const {
  return state_ ? Peak(state_->st, channels_, ebur128_true_peak) : 0;
}

double TLoudness::Together(const std::vector<const TLoudness *> &songs) {
  std::vector<ebur128_state *> states;
  for (const TLoudness *s : songs)
    if (s && s->state_)
      states.push_back(s->state_->st);
  double out = -HUGE_VAL;
  if (states.empty() ||
      ebur128_loudness_global_multiple(states.data(), states.size(), &out) != EBUR128_SUCCESS)
    return -HUGE_VAL;
  return out;
}

double ReplayGainDb(double lufs) { return std::isfinite(lufs) ? -18.0 - lufs : 0.0; }
