#include "library/LibraryOpen.h"

#include <QFile>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <utility>

#include "platform/base/Parallel.h"

namespace {

// The identity of a file at one moment: changed contents change it.
struct TFileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
  static TFileStamp Of(const QString &path) {
    TFileStamp t;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
      t = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    return t;
  }
  bool operator==(const TFileStamp &o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

} // namespace

struct TStartRead::TImpl {
  QString file;
  TFileStamp stamp;
  TListStore store;
  TTreeRuns runs; // the tree's nodes, made once the store is read
  std::mutex m;
  std::condition_variable readEnded;
  bool read = false, readOk = false;
  TBackground<void> worker;

  // On the worker's thread.
  void Run() {
    // Prepared as the reading threads are: the file's bytes then come from
    // this thread's heap, and the memory they leave is used again below
    // instead of being handed back to the system and asked for anew.
    WarmThreadHeap();
    bool ok = false;
    try {
      stamp = TFileStamp::Of(file);
      store.SetFileName(file);
      store.Reload();
      ok = true;
    } catch (...) {
      // Read again where it is asked for, and fails there for the caller.
    }
    {
      std::lock_guard<std::mutex> lock(m);
      read = true;
      readOk = ok;
      readEnded.notify_all();
    }
    if (!ok)
      return;
    try {
      runs.Build(store);
    } catch (...) {
      // The taker of the runs gets the exception.
    }
  }
};

TStartRead::TStartRead(const QString &file) : impl_(std::make_unique<TImpl>()) {
  impl_->file = file;
  impl_->worker = TBackground<void>([impl = impl_.get()] { impl->Run(); });
}

TStartRead::~TStartRead() { Wait(); }

const QString &TStartRead::File() const { return impl_->file; }

bool TStartRead::Fits(const QString &file) {
  std::unique_lock<std::mutex> lock(impl_->m);
  impl_->readEnded.wait(lock, [this] { return impl_->read; });
  return impl_->readOk && file == impl_->file && impl_->stamp == TFileStamp::Of(file);
}

void TStartRead::Wait() { impl_->worker.Wait(); }

TListStore &TStartRead::Store() { return impl_->store; }

TTreeRuns &TStartRead::Runs() { return impl_->runs; }

std::unique_ptr<TStartRead> TLibraryOpen::ahead_;

void TLibraryOpen::ReadAhead(const QString &file) { ahead_ = std::make_unique<TStartRead>(file); }

void TLibraryOpen::DropReadAhead() { ahead_.reset(); }

TLibraryOpen::TLibraryOpen(const QString &file) : read_(std::move(ahead_)) {
  if (!read_ || read_->File() != file)
    read_ = std::make_unique<TStartRead>(file);
}

bool TLibraryOpen::Defer(const QString &file) {
  if (!std::exchange(deferFirst_, false) || !read_ || file != read_->File())
    return false;
  state_ = TState::Deferred;
  return true;
}

std::unique_ptr<TStartRead> TLibraryOpen::Take(const QString &file) {
  std::unique_ptr<TStartRead> read = std::move(read_);
  if (read && !read->Fits(file))
    read.reset();
  return read;
}

void TLibraryOpen::WaitForRead() {
  if (read_)
    read_->Wait();
}
