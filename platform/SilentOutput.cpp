#include "platform/SilentOutput.h"

#include <chrono>

namespace {
// Blocks of 50 ms: positions, levels and ends stay true to a block, and the
// clock wakes twenty times a second rather than a hundred.
constexpr auto kTick = std::chrono::milliseconds(50);
constexpr long kMaxFrames = 44100; // a stall (suspend, debugger) skips, never floods
} // namespace

TSilentOutput::TSilentOutput(Render render) : render_(std::move(render)) {
  thread_ = TBackground<void>([this] { Run(); });
}

TSilentOutput::~TSilentOutput() {
  {
    std::lock_guard<std::mutex> lk(m_);
    quit_ = true;
  }
  cv_.notify_all();
  thread_.Wait();
}

void TSilentOutput::Wake() {
  {
    std::lock_guard<std::mutex> lk(m_);
    woken_ = true;
  }
  cv_.notify_all();
}

void TSilentOutput::Run() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lk(m_);
  for (;;) {
    // Idle: sleep until a channel starts, then count time from that moment.
    cv_.wait(lk, [this] { return quit_ || woken_; });
    if (quit_)
      return;
    woken_ = false;
    const Clock::time_point start = Clock::now();
    long long rendered = 0;
    bool playing = true;
    while (playing) {
      if (cv_.wait_for(lk, kTick, [this] { return quit_; }))
        return;
      const auto elapsed = Clock::now() - start;
      const long long due =
          std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * 44100 / 1000000;
      long frames = long(due - rendered);
      if (frames > kMaxFrames) {
        rendered = due - kMaxFrames;
        frames = kMaxFrames;
      }
      if (frames <= 0)
        continue;
      scratch_.resize(size_t(frames) * 2);
      lk.unlock();
      playing = render_(scratch_.data(), int(frames));
      lk.lock();
      rendered += frames;
      // A Wake during this pass means a channel started: stay awake for it.
      if (!playing && woken_) {
        playing = true;
        woken_ = false;
      }
    }
  }
}
