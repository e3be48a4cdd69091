#include "library/Parallel.h"

#include <pthread.h>

namespace {

std::atomic<bool> forkedChild{false};

const bool kWatchForks = [] {
  pthread_atfork(nullptr, nullptr, [] { forkedChild = true; });
  return true;
}();

} // namespace

bool InForkedChild() { return forkedChild; }
