#pragma once
// Where the opening of the library file stands, in one place.
//
// The program's start reads the library file, and builds its tree's nodes, on
// a thread of their own while the rest of the program starts; the window is
// shown before the tree is filled. The states, and what moves between them:
//
//   Starting  Nothing opened yet. The start's read may be running: begun by
//             ReadAhead before any manager existed, or by the manager.
//   Deferred  The window's open of the file being read was noted (Defer,
//             after DeferFirst) and waits until the window is shown. The store
//             is still empty: every use of the library finishes the open
//             first, or a change would be saved over an empty library.
//   Open      The store holds the file and the tree shows the store.
//   Stale     A save failed: the file is as it was, and the tree no longer
//             shows the store in memory. The next change builds it anew.
//
// Any state goes to Open when a file is opened or the tree is built anew, and
// Open to Stale when a save fails.
#include <QString>
#include <memory>

#include "library/ListStore.h"
#include "library/TreeBuild.h"

// The start's read of one library file: its store and its tree's nodes, made
// on a thread of their own.
class TStartRead {
public:
  explicit TStartRead(const QString &file);
  ~TStartRead(); // waits for the read and the build
  const QString &File() const;
  // True when the read is of file as it is now; waits for the read, not for
  // the nodes, which runs gives as they are made.
  bool Fits(const QString &file);
  // Until the nodes are made as well; the store may be taken then.
  void Wait();
  TListStore &Store();
  TTreeRuns &Runs();

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

class TLibraryOpen {
public:
  enum class TState { Starting, Deferred, Open, Stale };
  // Takes over the read ReadAhead began for file, or begins one.
  explicit TLibraryOpen(const QString &file);
  TState State() const { return state_; }
  // The next open of the file being read is to wait for Finish.
  void DeferFirst() { deferFirst_ = true; }
  // Whether an open of file is to be only noted: once, after DeferFirst, for
  // the file being read. True moves to Deferred.
  bool Defer(const QString &file);
  // The start's read, when it is of file as it is now; none after the first
  // call, whatever the file.
  std::unique_ptr<TStartRead> Take(const QString &file);
  // Until the start's read, if any, has ended.
  void WaitForRead();
  void Opened() { state_ = TState::Open; }
  void SaveFailed() { state_ = TState::Stale; }

  // Begins reading file before any manager exists; the first TLibraryOpen of
  // that file takes the read over.
  static void ReadAhead(const QString &file);
  // Ends a read ahead that nobody took.
  static void DropReadAhead();

private:
  std::unique_ptr<TStartRead> read_;
  static std::unique_ptr<TStartRead> ahead_;
  TState state_ = TState::Starting;
  bool deferFirst_ = false;
};
