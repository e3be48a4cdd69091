#pragma once
// The library tree's nodes: built for a whole store on several cores, and
// changed one record at a time in their sorted places.
#include <QCollatorSortKey>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "library/ListStore.h"

class QTreeWidget;

// An artist node: its caption's collation key is kept, as the artists are
// many and are sorted and searched by it.
class TArtistNode : public QTreeWidgetItem {
public:
  static constexpr int NodeType = QTreeWidgetItem::UserType + 2;
  explicit TArtistNode(const QString &caption);
  TArtistNode(const QString &caption, const QCollatorSortKey &key); // key: CollateKeyNoCase(caption)
  const QCollatorSortKey Key;
};

// The tree's lists for the add and edit dialogs, read off the tree, which
// already holds every distinct name sorted: as GetArtists and GetAlbums give
// them. Only while the tree shows the whole store.
QString TreeArtistLines(const QTreeWidget *tree);
QString TreeAlbumLines(QTreeWidget *tree, const QString &artist);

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

// Where the nodes of one path are before a change.
struct TTreePlace {
  QString key;
  bool existed = false;
  QString artist, album, title;
};

// The places of keys in the store as it is now, each path once.
std::vector<TTreePlace> TreePlaces(const TListStore &store, const QStringList &keys);

// Moves the nodes of each place to where the store now puts them: the old
// ones removed (with an artist or album left empty), one node for each
// section of the path inserted in its sorted place. False when a node is not
// where its place says: the tree must then be built anew.
bool MoveTreeNodes(QTreeWidget *tree, const TListStore &store, const std::vector<TTreePlace> &places);

// The order of names by the tree's comparison (ties by their index), or
// ignoring case only; made on several cores with collation keys.
class TCollationOrder {
public:
  TCollationOrder(const std::vector<QString> &names, bool caseLast);
  const std::vector<int> &Order() const { return order_; }
  // Names a and b are the same name but for letter case.
  bool SameIgnoringCase(int a, int b) const;
  // CollateKeyNoCase of name i.
  const QCollatorSortKey &Key(int i) const { return *keys_[size_t(i)]; }

private:
  const std::vector<QString> &names_;
  std::vector<std::optional<QCollatorSortKey>> keys_;
  std::vector<int> order_;
};
