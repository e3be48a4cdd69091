#pragma once
// Splitting one large job of the library (reading, writing, building the
// tree) over the machine's cores. The parts must touch disjoint data.
#include <QtGlobal>
#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// How many parts work units make when each part should hold at least grain
// units: 1 for small jobs, at most the number of cores.
inline int ParallelParts(qsizetype work, qsizetype grain) {
  const qsizetype cores = qMax<qsizetype>(1, std::thread::hardware_concurrency());
  return int(qBound<qsizetype>(1, work / qMax<qsizetype>(1, grain), cores));
}

// Runs part(i) for every i in [0, parts), part 0 on the calling thread, and
// returns once all have ended. The first exception a part throws is thrown
// here, after the others have ended.
template <class F> void ParallelFor(int parts, F part) {
  std::exception_ptr failure;
  std::mutex m;
  auto run = [&](int i) {
    try {
      part(i);
    } catch (...) {
      std::lock_guard<std::mutex> lock(m);
      if (!failure)
        failure = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(size_t(qMax(0, parts - 1)));
  for (int i = 1; i < parts; ++i)
    threads.emplace_back(run, i);
  if (parts > 0)
    run(0);
  for (std::thread &t : threads)
    t.join();
  if (failure)
    std::rethrow_exception(failure);
}

// The bounds of part i of n when count units are split evenly.
inline qsizetype PartBegin(qsizetype count, int i, int n) { return count * i / qMax(1, n); }
