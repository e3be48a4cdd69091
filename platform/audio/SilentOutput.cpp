#include "platform/audio/SilentOutput.h"

#include <algorithm>

namespace {
constexpr int kRate = 44100;
// The longest the clock sleeps while something plays: it keeps the decoding
// and a recording going when no one asks, in steps a caller can catch up.
constexpr auto kLongest = std::chrono::milliseconds(500);
constexpr auto kShortest = std::chrono::milliseconds(10);
constexpr long long kMaxFrames = 2 * kRate; // a stall (suspend, debugger) skips, never floods
constexpr int kChunk = 4096;                // frames a render call takes at most
} // namespace

TSilentOutput::TSilentOutput(Render render, Report report)
    : render_(std::move(render)), report_(std::move(report)) {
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

void TSilentOutput::CatchUp() {
  bool reported = false;
  {
    std::lock_guard<std::mutex> lk(renderMutex_);
    if (running_)
      reported = RenderDue().reported;
  }
  // Reports go out from the clock's own thread, never from a caller's.
  if (reported)
    Wake();
}

TAudioOutput::TRendered TSilentOutput::RenderDue() {
  const auto elapsed = Clock::now() - start_;
  const long long due =
      std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * kRate / 1000000;
  long long frames = due - rendered_;
  if (frames > kMaxFrames) {
    rendered_ = due - kMaxFrames;
    frames = kMaxFrames;
  }
  // With nothing due nothing was looked at: a channel may have started since
  // the last render saw none playing, so this is no proof that nothing plays.
  TRendered done{frames > 0 ? untilEnd_ : std::max(untilEnd_, 1), false};
  while (frames > 0) {
    const int n = int(std::min<long long>(frames, kChunk));
    const TRendered r = render_(nullptr, n);
    done.untilEnd = untilEnd_ = r.untilEnd;
    done.reported = done.reported || r.reported;
    rendered_ += n;
    frames -= n;
  }
  return done;
}

void TSilentOutput::Run() {
  std::unique_lock<std::mutex> lk(m_);
  for (;;) {
    // Idle: sleep until a channel starts, then count time from that moment.
    cv_.wait(lk, [this] { return quit_ || woken_; });
    if (quit_)
      return;
    for (;;) {
      woken_ = false;
      lk.unlock();
      int hint;
      {
        std::lock_guard<std::mutex> r(renderMutex_);
        if (!running_) {
          running_ = true;
          start_ = Clock::now();
          rendered_ = 0;
          untilEnd_ = 1; // look again soon: what started is not rendered yet
        }
        hint = RenderDue().untilEnd;
      }
      report_(); // what this render or a caller's made
      lk.lock();
      if (quit_)
        return;
      if (woken_)
        continue; // a channel started or moved: render now and aim again
      if (hint == 0) {
        // Nothing plays; a Wake from here on starts the clock afresh.
        std::lock_guard<std::mutex> r(renderMutex_);
        running_ = false;
        break;
      }
      // Just past the frame the first end is due at, so it is rendered then.
      const auto toEnd = std::chrono::microseconds(1000000LL * hint / kRate + 1000);
      const auto sleep = std::clamp<Clock::duration>(toEnd, kShortest, kLongest);
      if (cv_.wait_for(lk, sleep, [this] { return quit_ || woken_; }) && quit_)
        return;
    }
  }
}
