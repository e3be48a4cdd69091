#pragma once
// An output device of the audio library: it asks for PCM (16-bit stereo
// 44100 Hz) block by block, at the rate it plays.
#include <cstdint>
#include <functional>

class TAudioOutput {
public:
  struct TRendered {
    // 0 when nothing plays; otherwise how many frames from the end of this
    // block the first song's data are due to end (at least 1): when a clock
    // must look again.
    int untilEnd = 0;
    bool reported = false; // the block made reports, which Report hands on
  };
  // Fills `frames` frames (silence where nothing plays); `out` may be null
  // for an output that hears nothing.
  using Render = std::function<TRendered(int16_t *out, int frames)>;
  // Hands the reports of the blocks rendered so far to their listener: called
  // on the output's own thread only, with none of its locks held, so that a
  // listener and a caller of the library never wait for each other.
  using Report = std::function<void()>;
  virtual ~TAudioOutput() = default;
  // A channel started playing or moved: an output that sleeps wakes up.
  virtual void Wake() {}
  // Renders what is due by now, before the caller looks at or changes a
  // channel. A sound card renders as it plays, so only a clock has to.
  virtual void CatchUp() {}
};
