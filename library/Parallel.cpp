#include "library/Parallel.h"

#include <cstdlib>
#include <pthread.h>

namespace {

std::atomic<bool> forkedChild{false};

const bool kWatchForks = [] {
  pthread_atfork(nullptr, nullptr, [] { forkedChild = true; });
  return true;
}();

} // namespace

bool InForkedChild() { return forkedChild; }

void WarmThreadHeap() {
  // glibc grows a thread's own heap a page at a time, and each step stops the
  // page faults of every other thread: a job of many small records on many
  // threads spends more time there than in its work. Grown once in large
  // blocks, the heap keeps its reach when they are freed.
  thread_local bool warm = false;
  if (warm)
    return;
  warm = true;
  constexpr int kBlocks = 128;
  constexpr size_t kBlock = 96 * 1024; // below the size glibc maps on its own
  void *blocks[kBlocks];
  for (void *&b : blocks)
    b = std::malloc(kBlock);
  for (void *b : blocks)
    std::free(b);
}
