#include "platform/base/Parallel.h"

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

std::atomic<int> ParallelGrainDivisor{1};

void WarmThreadHeap() {
  // glibc grows a thread's own heap only as far as each request needs, and
  // every step (an mprotect) stops the page faults of all other threads: a job
  // of many small records on many threads spends more time there than in its
  // work. Grown once in one large step, the heap keeps its reach when the
  // block is freed. A block this large is first mapped on its own; freeing
  // that mapping raises glibc's mapping threshold above it, so the second one
  // comes from the thread's heap.
  thread_local bool warm = false;
  if (warm)
    return;
  warm = true;
  constexpr size_t kReach = 12 * 1024 * 1024;
  for (int i = 0; i < 2; ++i) {
    void *volatile b = std::malloc(kReach);
    std::free(b);
  }
}
