#include "library/PlaylistTree.h"

#include <QHash>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "library/SongNode.h"
#include "library/TreeShown.h"
#include "platform/base/Collate.h"

namespace {

// The tree's order of artists: by key, then by the full comparison.
int CompareArtist(const TArtistNode *node, const QCollatorSortKey &key, const QString &caption) {
  const int c = node->Key.compare(key);
  return c != 0 ? c : CollateCompare(node->text(0), caption);
}

// The store position of the first song below node.
quint64 FirstSeq(const QTreeWidgetItem *node) {
  if (node->type() == TSongNode::NodeType)
    return static_cast<const TSongNode *>(node)->Seq;
  quint64 first = ~quint64(0);
  for (int i = 0; i < node->childCount(); ++i)
    first = std::min(first, FirstSeq(node->child(i)));
  return first;
}

// Of each run of names equal but for case among nodes (in the tree's order),
// the one whose first song comes first in the store; empty names left out.
QString RunHeads(const QList<QTreeWidgetItem *> &nodes,
                 const std::function<bool(const QTreeWidgetItem *, const QTreeWidgetItem *)> &same) {
  QString out;
  QList<QTreeWidgetItem *> named;
  for (QTreeWidgetItem *n : nodes)
    if (!n->text(0).isEmpty())
      named << n;
  for (qsizetype i = 0; i < named.size();) {
    qsizetype j = i + 1;
    while (j < named.size() && same(named[i], named[j]))
      ++j;
    const QTreeWidgetItem *head = named[i];
    for (qsizetype k = i + 1; j > i + 1 && k < j; ++k)
      if (FirstSeq(named[k]) < FirstSeq(head))
        head = named[k];
    out += head->text(0);
    out += QLatin1String("\r\n");
    i = j;
  }
  return out;
}

QList<QTreeWidgetItem *> Children(const QTreeWidgetItem *parent) {
  QList<QTreeWidgetItem *> l;
  l.reserve(parent->childCount());
  for (int i = 0; i < parent->childCount(); ++i)
    l << parent->child(i);
  return l;
}

// The first child of parent (the top level when null) whose caption is not
// before caption, and whether it is caption itself.
std::pair<int, bool> FindCaption(const QTreeWidget *tree, const QTreeWidgetItem *parent, const QString &caption) {
  const int n = parent ? parent->childCount() : tree->topLevelItemCount();
  const std::optional<QCollatorSortKey> key = parent ? std::nullopt : std::optional(CollateKeyNoCase(caption));
  int lo = 0, hi = n;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const QTreeWidgetItem *node = parent ? parent->child(mid) : tree->topLevelItem(mid);
    const int c = parent ? CollateCompare(node->text(0), caption)
                         : CompareArtist(static_cast<const TArtistNode *>(node), *key, caption);
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  const QTreeWidgetItem *at = lo < n ? (parent ? parent->child(lo) : tree->topLevelItem(lo)) : nullptr;
  return {lo, at && at->text(0) == caption};
}

// The artist or album node of that caption; made in its place when create.
QTreeWidgetItem *Group(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &caption, bool create) {
  const auto [at, found] = FindCaption(tree, parent, caption);
  if (found)
    return parent ? parent->child(at) : tree->topLevelItem(at);
  if (!create)
    return nullptr;
  if (parent) {
    auto *node = new QTreeWidgetItem(QStringList{caption});
    parent->insertChild(at, node);
    return node;
  }
  auto *node = new TArtistNode(caption);
  tree->insertTopLevelItem(at, node);
  return node;
}

void InsertTitle(QTreeWidgetItem *album, TSongNode *song) {
  // Equal titles keep the store order, as a stable sort of the records leaves them.
  int lo = 0, hi = album->childCount();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (SongBefore(*static_cast<const TSongNode *>(album->child(mid)), *song))
      lo = mid + 1;
    else
      hi = mid;
  }
  album->insertChild(lo, song);
}

} // namespace

std::vector<TTreePlace> TreePlaces(const TListStore &store, const QStringList &keys) {
  std::vector<TTreePlace> places;
  QSet<QString> seen;
  for (const QString &key : keys) {
    if (seen.contains(key))
      continue;
    seen.insert(key);
    TTreePlace p{key, false, {}, {}, {}};
    if (const TListSection *s = store.Find(key)) {
      p.existed = true;
      p.artist = GroupArtist(*s);
      p.album = TListStore::Value(s, LineName::Album);
      p.title = TListStore::Value(s, LineName::Title);
    }
    places.push_back(std::move(p));
  }
  return places;
}

bool MoveTreeNodes(QTreeWidget *tree, const TListStore &store, const std::vector<TTreePlace> &places) {
  for (const TTreePlace &p : places) {
    if (!p.existed)
      continue;
    QTreeWidgetItem *artist = Group(tree, nullptr, p.artist, false);
    QTreeWidgetItem *album = artist ? Group(tree, artist, p.album, false) : nullptr;
    if (!album)
      return false;
    bool any = false;
    for (int i = album->childCount() - 1; i >= 0; --i)
      if (static_cast<const TSongNode *>(album->child(i))->FileName == p.key) {
        delete album->child(i);
        any = true;
      }
    if (!any)
      return false;
    if (album->childCount() == 0)
      delete album;
    if (artist->childCount() == 0)
      delete artist;
  }
  // Songs of one album mostly come together (an import's walk, an album's
  // delete): the last album found is looked for first. Nothing is removed
  // from here on, so the nodes found stay. A new artist or album is filled
  // before it goes into the tree: each node added below one in the tree is a
  // change to the tree's model, and an import brings whole albums.
  QTreeWidgetItem *artist = nullptr, *album = nullptr;
  bool artistNew = false, albumNew = false; // not in the tree yet
  const auto placeAlbum = [&] {
    if (albumNew)
      artist->insertChild(FindCaption(tree, artist, album->text(0)).first, album);
    albumNew = false;
  };
  const auto placeArtist = [&] {
    placeAlbum();
    if (artistNew)
      tree->insertTopLevelItem(FindCaption(tree, nullptr, artist->text(0)).first, artist);
    artistNew = false;
  };
  for (const TTreePlace &p : places) {
    const TListSection *last = store.Find(p.key);
    for (const TListSection *s = last; s; s = s->prevSame) {
      const TShown r = Shown(store, *s);
      if (!artist || artist->text(0) != *r.artist) {
        placeArtist();
        artist = Group(tree, nullptr, *r.artist, false);
        if ((artistNew = !artist))
          artist = new TArtistNode(*r.artist);
        album = nullptr;
      }
      if (!album || album->text(0) != *r.album) {
        placeAlbum();
        // Below a new artist, a new album goes straight in: that is no change to the model.
        album = Group(tree, artist, *r.album, artistNew);
        if ((albumNew = !album))
          album = new QTreeWidgetItem(QStringList{*r.album});
      }
      InsertTitle(album, new TSongNode(s->name, *r.title, s->seq, r.order, r.songArtist ? *r.songArtist : QString()));
    }
  }
  placeArtist();
  return true;
}

TArtistNode::TArtistNode(const QString &caption) : TArtistNode(caption, CollateKeyNoCase(caption)) {}

TArtistNode::TArtistNode(const QString &caption, const QCollatorSortKey &key) : QTreeWidgetItem(NodeType), Key(key) {
  setText(0, caption);
}

QString TreeArtistLines(const QTreeWidget *tree) {
  QList<QTreeWidgetItem *> top;
  top.reserve(tree->topLevelItemCount());
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    top << tree->topLevelItem(i);
  return RunHeads(top, [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
    return static_cast<const TArtistNode *>(a)->Key.compare(static_cast<const TArtistNode *>(b)->Key) == 0 &&
           CollateCompareNoCase(a->text(0), b->text(0)) == 0;
  });
}

QString TreeAlbumLines(QTreeWidget *tree, const QString &artist) {
  const QTreeWidgetItem *node = Group(tree, nullptr, artist, false);
  if (!node)
    return QString();
  return RunHeads(Children(node), [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
    return CollateCompareNoCase(a->text(0), b->text(0)) == 0;
  });
}

TTreeState CaptureTreeState(const QTreeWidget *tree) {
  TTreeState state;
  // Only below opened artists: a million titles need not be walked.
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *artist = tree->topLevelItem(i);
    if (!artist->isExpanded())
      continue;
    state.artists.insert(artist->text(0));
    for (int j = 0; j < artist->childCount(); ++j)
      if (artist->child(j)->isExpanded())
        state.albums.insert({artist->text(0), artist->child(j)->text(0)});
  }
  const QList<QTreeWidgetItem *> selected = tree->selectedItems();
  if (const QTreeWidgetItem *node = selected.isEmpty() ? nullptr : selected.first()) {
    if (node->type() == TSongNode::NodeType)
      state.current.prepend(static_cast<const TSongNode *>(node)->FileName);
    else
      state.current.prepend(node->text(0));
    for (const QTreeWidgetItem *p = node->parent(); p; p = p->parent())
      state.current.prepend(p->text(0));
  }
  return state;
}

void RestoreTreeState(QTreeWidget *tree, const TListStore &store, const TTreeState &state) {
  for (const QString &name : state.artists)
    if (QTreeWidgetItem *artist = Group(tree, nullptr, name, false))
      artist->setExpanded(true);
  for (const auto &[artistName, albumName] : state.albums)
    if (QTreeWidgetItem *artist = Group(tree, nullptr, artistName, false))
      if (QTreeWidgetItem *album = Group(tree, artist, albumName, false))
        album->setExpanded(true);
  QTreeWidgetItem *current = nullptr;
  if (state.current.size() == 3) {
    // The title where its record now puts it.
    const QString &path = state.current[2];
    if (const TListSection *s = store.Find(path)) {
      const TShown shown = Shown(store, *s);
      QTreeWidgetItem *artist = Group(tree, nullptr, *shown.artist, false);
      QTreeWidgetItem *album = artist ? Group(tree, artist, *shown.album, false) : nullptr;
      for (int i = 0; album && i < album->childCount() && !current; ++i)
        if (static_cast<const TSongNode *>(album->child(i))->FileName == path)
          current = album->child(i);
    }
  } else if (!state.current.isEmpty()) {
    current = Group(tree, nullptr, state.current[0], false);
    if (current && state.current.size() == 2)
      current = Group(tree, current, state.current[1], false);
  }
  tree->clearSelection();
  tree->setCurrentItem(current);
  if (current)
    current->setSelected(true);
}