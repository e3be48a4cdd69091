#pragma once
// Runs a function over blocks of samples on a thread of its own, so that what
// it computes costs the caller little more than a copy of each block: the rip
// takes its checksums this way while it reads and writes.
//
// Add and Drain are for one thread, the owner's. The function runs on the
// worker's thread, one block at a time and in the order given; whatever it
// changes may be read by the owner once Drain has returned, and the owner may
// change what it reads only while drained.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include <QtGlobal>

#include "platform/base/Parallel.h"

class TBlockWorker {
public:
  using TSink = std::function<void(const int16_t *samples, qint64 frames)>;
  explicit TBlockWorker(TSink sink);
  ~TBlockWorker(); // drains, then ends the thread
  TBlockWorker(const TBlockWorker &) = delete;
  TBlockWorker &operator=(const TBlockWorker &) = delete;

  // Copies the frames (interleaved stereo) for the worker. Waits only while
  // the worker is kBlocks blocks behind.
  void Add(const int16_t *samples, qint64 frames);
  // Returns once every block added has been through the function.
  void Drain();

private:
  void Run();
  static constexpr size_t kBlocks = 16;
  TSink sink_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::vector<int16_t>> queued_; // oldest first
  std::vector<std::vector<int16_t>> spare_; // taken from again, so blocks are not allocated anew
  bool busy_ = false, stop_ = false, waiting_ = false;
  TBackground<void> thread_;
};
