#pragma once
// The library tree's nodes changed one record at a time in their sorted
// places, and the name lists read off them. TreeBuild.h makes them for a
// whole store.
#include <QCollatorSortKey>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <utility>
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

// What the user made of the tree: the artists and albums opened, and the
// node selected (a title by its path). Kept over a change and given back as
// far as the nodes still exist; a title that moved is selected where it went.
struct TTreeState {
  QSet<QString> artists;
  QSet<std::pair<QString, QString>> albums;
  QStringList current; // captions from the artist down; a title's path last
};
TTreeState CaptureTreeState(const QTreeWidget *tree);
void RestoreTreeState(QTreeWidget *tree, const TListStore &store, const TTreeState &state);
