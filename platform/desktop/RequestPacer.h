#pragma once
// Keeps requests to a service at least a set time apart, as services that
// serve everyone for free ask of their clients. The clock is a seam: tests
// give one whose waits only move its time on.
#include <QtGlobal>
#include <functional>

class TRequestPacer {
public:
  struct TClock {
    std::function<qint64()> nowMs;           // a monotonic time in milliseconds
    // Waits about ms, keeping the interface running; false when stopped
    // (what `stopped` of Wait says) ended the wait early.
    std::function<bool(qint64 ms, const std::function<bool()> &stopped)> waitMs;
  };
  // The system's clock: a local event loop waits, so the window goes on.
  static TClock SystemClock();

  explicit TRequestPacer(qint64 gapMs, TClock clock = SystemClock())
      : gapMs_(gapMs), clock_(std::move(clock)) {}

  // Waits until gapMs has passed since the last request began, then counts
  // this one as begun; false, counting nothing, when stopped ended the wait.
  bool BeforeRequest(const std::function<bool()> &stopped = {});
  // Waits ms more (a server that said "busy, ask later"), on the same clock.
  bool Wait(qint64 ms, const std::function<bool()> &stopped = {});

private:
  qint64 gapMs_;
  TClock clock_;
  bool any_ = false;
  qint64 last_ = 0;
};
