#pragma once
// An output device of the audio library: it asks for PCM (16-bit stereo
// 44100 Hz) on a thread of its own, block by block, at the rate it plays.
#include <cstdint>
#include <functional>

class TAudioOutput {
public:
  // Fills `frames` frames (silence where nothing plays); true while anything plays.
  using Render = std::function<bool(int16_t *out, int frames)>;
  virtual ~TAudioOutput() = default;
  // A channel started playing: an output that sleeps while idle wakes up.
  virtual void Wake() {}
};
