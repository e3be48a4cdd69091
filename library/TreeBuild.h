#pragma once
// The library tree's nodes built for a whole store on several cores.
#include <QList>
#include <QTreeWidgetItem>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "library/ListStore.h"

// Every record of the store as detached nodes, artists in order, each with
// its albums and titles in order. Needs no tree and no user-interface thread.
QList<QTreeWidgetItem *> BuildTreeNodes(const TListStore &store);

// The same made on several cores in runs of artists, which another thread
// takes in the tree's order while later runs are still being made: a large
// library goes into the tree while the rest of it is built.
class TTreeRuns {
public:
  TTreeRuns() = default;
  TTreeRuns(const TTreeRuns &) = delete;
  TTreeRuns &operator=(const TTreeRuns &) = delete;
  ~TTreeRuns(); // deletes the nodes of runs not taken
  // Makes every run of store; its exception also reaches the taker.
  void Build(const TListStore &store);
  // The next run, once made; none after the last. Throws what Build threw.
  std::optional<QList<QTreeWidgetItem *>> Next();

private:
  void Make(const TListStore &store);
  std::mutex m_;
  std::condition_variable changed_;
  int count_ = -1; // unknown until the runs are planned
  int next_ = 0;
  std::vector<std::optional<QList<QTreeWidgetItem *>>> made_;
  std::exception_ptr failure_;
};
