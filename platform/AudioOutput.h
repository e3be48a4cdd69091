#pragma once
// An output device of the audio library: it asks for PCM (16-bit stereo
// 44100 Hz) block by block, at the rate it plays.
#include <cstdint>
#include <functional>

class TAudioOutput {
public:
  // Fills `frames` frames (silence where nothing plays); `out` may be null
  // for an output that hears nothing. Returns 0 when nothing plays, and
  // otherwise how many frames from the end of this block the first song's
  // data are due to end (at least 1): when a clock must look again.
  using Render = std::function<int(int16_t *out, int frames)>;
  virtual ~TAudioOutput() = default;
  // A channel started playing or moved: an output that sleeps wakes up.
  virtual void Wake() {}
  // Renders what is due by now, before the caller looks at or changes a
  // channel. A sound card renders as it plays, so only a clock has to.
  virtual void CatchUp() {}
};
