#include "platform/base/BlockWorker.h"

#include <algorithm>

TBlockWorker::TBlockWorker(TSink sink) : sink_(std::move(sink)), thread_([this] { Run(); }) {}

TBlockWorker::~TBlockWorker() {
  {
    std::unique_lock l(lock_);
    changed_.wait(l, [this] { return queued_.empty() && !busy_; });
    stop_ = true;
  }
  changed_.notify_all();
  thread_.Wait();
}

void TBlockWorker::Add(const int16_t *samples, qint64 frames) {
  if (frames <= 0)
    return;
  std::vector<int16_t> block;
  bool wake;
  {
    std::unique_lock l(lock_);
    changed_.wait(l, [this] { return queued_.size() < kBlocks; });
    if (!spare_.empty()) {
      block = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  block.assign(samples, samples + frames * 2);
  {
    const std::lock_guard l(lock_);
    queued_.push_back(std::move(block));
    wake = waiting_;
  }
  // Only a sleeping worker is woken: a wake-up costs the caller a system call.
  if (wake)
    changed_.notify_all();
}

void TBlockWorker::Drain() {
  std::unique_lock l(lock_);
  changed_.wait(l, [this] { return queued_.empty() && !busy_; });
}

void TBlockWorker::Run() {
  std::unique_lock l(lock_);
  for (;;) {
    if (queued_.empty()) {
      busy_ = false;
      changed_.notify_all(); // a drain or a full queue may wait for this
      if (stop_)
        return;
      waiting_ = true;
      changed_.wait(l, [this] { return !queued_.empty() || stop_; });
      waiting_ = false;
      continue;
    }
    std::vector<int16_t> block = std::move(queued_.front());
    queued_.pop_front();
    busy_ = true;
    const bool wasFull = queued_.size() + 1 == kBlocks;
    l.unlock();
    if (wasFull)
      changed_.notify_all();
    sink_(block.data(), qint64(block.size() / 2));
    l.lock();
    spare_.push_back(std::move(block));
  }
}
