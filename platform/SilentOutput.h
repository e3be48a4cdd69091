#pragma once
// Device 0: no sound, only a clock that consumes the data at the real rate,
// so positions, levels and the end of a song behave as on a sound card. It
// sleeps while nothing plays.
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/Parallel.h"

class TSilentOutput : public TAudioOutput {
public:
  explicit TSilentOutput(Render render);
  ~TSilentOutput() override;
  void Wake() override;

private:
  void Run();
  Render render_;
  std::mutex m_;
  std::condition_variable cv_;
  bool quit_ = false, woken_ = false;
  std::vector<int16_t> scratch_;
  TBackground<void> thread_;
};
