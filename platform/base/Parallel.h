#pragma once
// The program's thread work, done one way: a large job split over the
// machine's cores (ParallelFor: reading, writing and building the library),
// or one job run beside the calling thread (TBackground: the start's read, the
// next batch of a file being written, a converter's workers). The parts of a
// split job must touch disjoint data.
#include <QThreadPool>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

// True in a child forked from this process: it has one thread, and the
// pool's other threads and locks are not its own.
bool InForkedChild();

// Prepares the calling thread's heap for a large job, once a thread.
void WarmThreadHeap();

// The grains jobs are split by are divided by this (1 unless set): a fuzz
// target makes a small input split as a large one does, so that the joins
// are tried many times a second.
extern std::atomic<int> ParallelGrainDivisor;
inline qsizetype ParallelGrain(qsizetype grain) {
  return qMax<qsizetype>(1, grain / qMax(1, ParallelGrainDivisor.load(std::memory_order_relaxed)));
}

// How many parts work units make when each part should hold at least grain
// units: 1 for small jobs or in a forked child, at most perCore parts a core.
// More parts than cores even out a job whose parts take unequal times, or
// where a core is busy with something else.
inline int ParallelParts(qsizetype work, qsizetype grain, int perCore = 1) {
  if (InForkedChild())
    return 1;
  const qsizetype cores = qMax<qsizetype>(1, std::thread::hardware_concurrency());
  return int(qBound<qsizetype>(1, work / ParallelGrain(grain), cores * perCore));
}

// Qt's pool hands a job to its thread by locks ThreadSanitizer cannot see (Qt
// is not built with it), so a ThreadSanitizer build says where the hand-over
// is: everything made before HandOverToPool() is seen by the job's run().
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
inline char poolHandOver;
inline void HandOverToPool() { __tsan_release(&poolHandOver); }
inline void TakeOverFromPool() { __tsan_acquire(&poolHandOver); }
#else
inline void HandOverToPool() {}
inline void TakeOverFromPool() {}
#endif

// A helper's share of a job, run once by the pool and deleted by it.
template <class W> class TPoolJob final : public QRunnable {
public:
  explicit TPoolJob(W work) : work_(std::move(work)) {}
  void run() override {
    TakeOverFromPool();
    work_();
  }

private:
  W work_;
};

// How many threads a job of parts parts runs on: the calling thread and a
// helper a core at most besides it, each taking parts until none is left
// (one started for every part would only queue up for the pool's lock).
inline int ParallelWorkers(int parts) {
  return parts <= 1 ? 1 : qMin(parts, qMax(1, QThreadPool::globalInstance()->maxThreadCount()));
}

// Runs part(i, worker) for every i in [0, parts) on the global thread pool
// and the calling thread, and returns once all have ended; worker, below
// ParallelWorkers(parts), names the thread that runs the part, so that
// parts on one thread can share what they build. The pool's threads live on
// between jobs: a thread started for each job costs more than the work. The
// calling thread takes parts as well, so a job started from a pool thread
// never waits for a part no thread is free to run. The first exception a
// part throws is thrown here, after the others have ended.
template <class F> void ParallelForWorkers(int parts, F part) {
  if (parts == 1) {
    part(0, 0);
    return;
  }
  struct TShared {
    std::atomic<int> next{0}, done{0}, workers{0};
    std::mutex m;
    std::condition_variable allDone;
    std::exception_ptr failure;
  };
  auto shared = std::make_shared<TShared>();
  // A helper that starts after every part was taken touches nothing but shared.
  auto work = [shared, parts, &part] {
    const int worker = shared->workers++;
    WarmThreadHeap();
    for (int i; (i = shared->next++) < parts;) {
      try {
        part(i, worker);
      } catch (...) {
        std::lock_guard<std::mutex> lock(shared->m);
        if (!shared->failure)
          shared->failure = std::current_exception();
      }
      if (++shared->done == parts) {
        std::lock_guard<std::mutex> lock(shared->m);
        shared->allDone.notify_all();
      }
    }
  };
  for (int i = 1, helpers = ParallelWorkers(parts); i < helpers; ++i) {
    auto *job = new TPoolJob<decltype(work)>(work);
    HandOverToPool();
    QThreadPool::globalInstance()->start(job);
  }
  work();
  std::unique_lock<std::mutex> lock(shared->m);
  shared->allDone.wait(lock, [&] { return shared->done == parts; });
  if (shared->failure)
    std::rethrow_exception(shared->failure);
}

// The same for parts that need not know their thread.
template <class F> void ParallelFor(int parts, F part) {
  ParallelForWorkers(parts, [&part](int i, int) { part(i); });
}

// The bounds of part i of n when count units are split evenly.
inline qsizetype PartBegin(qsizetype count, int i, int n) { return count * i / qMax(1, n); }

// One job run on a thread of its own beside the caller, for work that goes on
// while the caller does something else rather than work split over cores.
// Get waits for the job's end and gives its result, or throws what it threw;
// it is called once. The destructor waits for a started job's end.
template <class T> class TBackground {
public:
  TBackground() = default;
  template <class F> explicit TBackground(F job) : task_(std::move(job)), result_(task_.get_future()) {
    thread_ = std::thread(std::move(task_));
  }
  // The job run by the first Wait or Get on the calling thread, and not at all
  // when neither is called: for a forked child, which has only one thread.
  template <class F> static TBackground Later(F job) {
    TBackground b;
    b.task_ = std::packaged_task<T()>(std::move(job));
    b.result_ = b.task_.get_future();
    return b;
  }
  TBackground(TBackground &&) = default;
  TBackground &operator=(TBackground &&o) {
    Join();
    task_ = std::move(o.task_);
    result_ = std::move(o.result_);
    thread_ = std::move(o.thread_);
    return *this;
  }
  ~TBackground() { Join(); }
  // A job was given and Get has not yet taken its result.
  bool Valid() const { return result_.valid(); }
  // Waits for the end without taking the result.
  void Wait() {
    if (thread_.joinable())
      thread_.join();
    else if (task_.valid())
      task_();
  }
  T Get() {
    Wait();
    return result_.get();
  }

private:
  void Join() {
    if (thread_.joinable())
      thread_.join();
  }
  std::packaged_task<T()> task_;
  std::future<T> result_;
  std::thread thread_;
};
