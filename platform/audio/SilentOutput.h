#pragma once
// Device 0: no sound, only a clock that consumes the data at the real rate,
// so positions, levels and the end of a song behave as on a sound card.
//
// Nobody hears it, so it renders late rather than often: its thread wakes
// when a song's data are due to end, and at least twice a second while
// anything plays, and every call of the library first renders what is due
// by then (CatchUp). A call therefore sees the stream exactly where the
// clock stands, and a song's end is reported when its last frame is due.
// It sleeps while nothing plays.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/audio/AudioOutput.h"
#include "platform/base/Parallel.h"

class TSilentOutput : public TAudioOutput {
public:
  TSilentOutput(Render render, Report report);
  ~TSilentOutput() override;
  void Wake() override;
  void CatchUp() override;

private:
  using Clock = std::chrono::steady_clock;
  void Run();
  TRendered RenderDue(); // under renderMutex_
  Render render_;
  Report report_;
  std::mutex m_; // guards quit_ and woken_, and the thread's sleep
  std::condition_variable cv_;
  bool quit_ = false, woken_ = false;
  std::mutex renderMutex_; // one renderer at a time, and the clock below
  bool running_ = false;   // the clock runs: something played since it started
  Clock::time_point start_;
  long long rendered_ = 0; // frames rendered since start_
  int untilEnd_ = 0;       // the last render's answer
  TBackground<void> thread_;
};
