#include "library/PlaylistTree.h"

#include <QHash>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <optional>

#include "library/Parallel.h"
#include "library/Playlist.h"
#include "platform/Collate.h"

namespace {

// One record as the tree shows it: the values of the last section of its
// path (pointers into the store: a million records are read at once).
struct TShown {
  const QString *artist, *album, *title;
  const TListSection *section;
};

TShown Shown(const TListStore &store, const TListSection &s) {
  const TListSection &e = store.Effective(s);
  return {&TListStore::ValueRef(&e, LineName::Artist), &TListStore::ValueRef(&e, LineName::Album),
          &TListStore::ValueRef(&e, LineName::Title), &s};
}

// The tree's order of artists: by key, then by the full comparison.
int CompareArtist(const TArtistNode *node, const QCollatorSortKey &key, const QString &caption) {
  const int c = node->Key.compare(key);
  return c != 0 ? c : CollateCompare(node->text(0), caption);
}

bool ArtistLess(const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
  const auto *y = static_cast<const TArtistNode *>(b);
  return CompareArtist(static_cast<const TArtistNode *>(a), y->Key, y->text(0)) < 0;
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

void SortByCaption(QList<QTreeWidgetItem *> &nodes) {
  // Captions fetched once: each text() call copies out of a QVariant.
  std::vector<std::pair<QString, QTreeWidgetItem *>> keyed;
  keyed.reserve(size_t(nodes.size()));
  for (QTreeWidgetItem *n : nodes)
    keyed.emplace_back(n->text(0), n);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto &a, const auto &b) { return CollateLess(a.first, b.first); });
  for (qsizetype i = 0; i < nodes.size(); ++i)
    nodes[i] = keyed[size_t(i)].second;
}

// An album of one artist, found by its exact caption.
struct TAlbumKey {
  int artist;
  QStringView caption;
  bool operator==(const TAlbumKey &o) const { return artist == o.artist && caption == o.caption; }
};
size_t qHash(const TAlbumKey &k, size_t seed = 0) { return qHashMulti(seed, k.artist, k.caption); }

// The nodes of the artists of one part, each artist complete and sorted
// below. The records come in store order, so equal titles keep it. They are
// grouped and sorted first and the nodes made after, in the tree's order:
// the nodes of an album then lie side by side in memory, where a node made
// as its record came would be anywhere, and every later walk of the tree
// (attaching it to the view first of all) runs through memory in order.
template <class ForEachRecord> QList<QTreeWidgetItem *> BuildPart(ForEachRecord forEach) {
  struct TRec {
    const QString *title;
    const TListSection *section;
  };
  struct TAlbum {
    const QString *caption;
    qsizetype first = 0, count = 0; // its records in byAlbum
  };
  struct TArtist {
    const QString *caption;
    std::vector<int> albums; // in the order first met
  };
  QHash<QStringView, int> artistIndex;
  QHash<TAlbumKey, int> albumIndex;
  std::vector<TArtist> artists;
  std::vector<TAlbum> albums;
  std::vector<std::pair<int, TRec>> recs; // album, record; in store order
  forEach([&](const TShown &r) {
    auto a = artistIndex.constFind(*r.artist);
    if (a == artistIndex.cend()) {
      a = artistIndex.insert(*r.artist, int(artists.size()));
      artists.push_back({r.artist, {}});
    }
    const TAlbumKey key{*a, *r.album};
    auto b = albumIndex.constFind(key);
    if (b == albumIndex.cend()) {
      b = albumIndex.insert(key, int(albums.size()));
      artists[size_t(*a)].albums.push_back(int(albums.size()));
      albums.push_back({r.album});
    }
    ++albums[size_t(*b)].count;
    recs.push_back({*b, {r.title, r.section}});
  });
  // Each album's records together, still in store order, then by title.
  std::vector<TRec> byAlbum(recs.size());
  qsizetype next = 0;
  for (TAlbum &alb : albums) {
    alb.first = next;
    next += alb.count;
  }
  std::vector<qsizetype> fill(albums.size());
  for (size_t i = 0; i < albums.size(); ++i)
    fill[i] = albums[i].first;
  for (const auto &[album, rec] : recs)
    byAlbum[size_t(fill[size_t(album)]++)] = rec;
  for (const TAlbum &alb : albums)
    std::stable_sort(byAlbum.begin() + alb.first, byAlbum.begin() + alb.first + alb.count,
                     [](const TRec &x, const TRec &y) { return CollateLess(*x.title, *y.title); });

  QList<QTreeWidgetItem *> top;
  top.reserve(qsizetype(artists.size()));
  std::vector<std::pair<QTreeWidgetItem *, TArtist *>> sorted;
  sorted.reserve(artists.size());
  for (TArtist &art : artists)
    sorted.emplace_back(new TArtistNode(*art.caption), &art);
  std::sort(sorted.begin(), sorted.end(), [](const auto &x, const auto &y) { return ArtistLess(x.first, y.first); });
  for (auto &[node, art] : sorted) {
    std::stable_sort(art->albums.begin(), art->albums.end(), [&](int x, int y) {
      return CollateLess(*albums[size_t(x)].caption, *albums[size_t(y)].caption);
    });
    QList<QTreeWidgetItem *> albumNodes;
    albumNodes.reserve(qsizetype(art->albums.size()));
    for (int b : art->albums) {
      const TAlbum &alb = albums[size_t(b)];
      auto *albumNode = new QTreeWidgetItem(QStringList{*alb.caption});
      QList<QTreeWidgetItem *> titles;
      titles.reserve(alb.count);
      for (qsizetype k = alb.first; k < alb.first + alb.count; ++k) {
        const TRec &rec = byAlbum[size_t(k)];
        titles << new TSongNode(rec.section->name, *rec.title, rec.section->seq);
      }
      albumNode->addChildren(titles);
      albumNodes << albumNode;
    }
    node->addChildren(albumNodes);
    top << node;
  }
  return top;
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
    const auto *n = static_cast<const TSongNode *>(album->child(mid));
    const int c = CollateCompare(n->Title, song->Title);
    if (c < 0 || (c == 0 && n->Seq < song->Seq))
      lo = mid + 1;
    else
      hi = mid;
  }
  album->insertChild(lo, song);
}

} // namespace

QList<QTreeWidgetItem *> BuildTreeNodes(const TListStore &store) {
  const std::vector<const TListSection *> &all = store.SectionList();
  const qsizetype n = qsizetype(all.size());
  std::vector<TShown> shown(all.size());
  // Read in parts of the store; each artist then goes to the part its hash
  // names, which builds its nodes. of[r][p]: the records of read part r for
  // building part p, in store order. Artists differ in size and the window
  // is built on one core meanwhile: a few parts a core keep every core busy.
  const int parts = ParallelParts(n, 1500, 4);
  std::vector<std::vector<std::vector<int>>> of(static_cast<size_t>(parts));
  ParallelFor(parts, [&](int r) {
    of[size_t(r)].resize(size_t(parts));
    for (qsizetype k = PartBegin(n, r, parts), e = PartBegin(n, r + 1, parts); k < e; ++k) {
      shown[size_t(k)] = Shown(store, *all[size_t(k)]);
      of[size_t(r)][qHash(*shown[size_t(k)].artist) % size_t(parts)].push_back(int(k));
    }
  });
  std::vector<QList<QTreeWidgetItem *>> built(static_cast<size_t>(parts));
  ParallelFor(parts, [&](int p) {
    built[size_t(p)] = BuildPart([&](const auto &take) {
      for (int r = 0; r < parts; ++r)
        for (int k : of[size_t(r)][size_t(p)])
          take(shown[size_t(k)]);
    });
  });

  // Each part's artists come sorted; merged pairwise, so that each artist
  // takes part in a few merges however many parts there are.
  for (size_t width = 1; width < built.size(); width *= 2)
    for (size_t i = 0; i + width < built.size(); i += 2 * width) {
      QList<QTreeWidgetItem *> &into = built[i];
      const qsizetype middle = into.size();
      into << built[i + width];
      built[i + width].clear();
      std::inplace_merge(into.begin(), into.begin() + middle, into.end(), ArtistLess);
    }
  return built.empty() ? QList<QTreeWidgetItem *>() : built.front();
}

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
      p.artist = TListStore::Value(s, LineName::Artist);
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
  for (const TTreePlace &p : places) {
    const TListSection *last = store.Find(p.key);
    for (const TListSection *s = last; s; s = s->prevSame) {
      const TShown r = Shown(store, *s);
      QTreeWidgetItem *album = Group(tree, Group(tree, nullptr, *r.artist, true), *r.album, true);
      InsertTitle(album, new TSongNode(s->name, *r.title, s->seq));
    }
  }
  return true;
}

TCollationOrder::TCollationOrder(const std::vector<QString> &names, bool caseLast) : names_(names) {
  const qsizetype n = qsizetype(names.size());
  keys_.resize(names.size());
  order_.resize(names.size());
  const int parts = ParallelParts(n, 2000);
  auto less = [this, caseLast](int a, int b) {
    int c = keys_[size_t(a)]->compare(*keys_[size_t(b)]);
    // Equal keys: the full comparison decides (it also orders what the keys
    // cannot tell apart).
    if (c == 0)
      c = caseLast ? CollateCompare(names_[size_t(a)], names_[size_t(b)])
                   : CollateCompareNoCase(names_[size_t(a)], names_[size_t(b)]);
    return c != 0 ? c < 0 : a < b;
  };
  std::vector<qsizetype> bounds;
  for (int i = 0; i <= parts; ++i)
    bounds.push_back(PartBegin(n, i, parts));
  ParallelFor(parts, [&](int i) {
    for (qsizetype k = bounds[size_t(i)]; k < bounds[size_t(i) + 1]; ++k) {
      keys_[size_t(k)] = CollateKeyNoCase(names[size_t(k)]);
      order_[size_t(k)] = int(k);
    }
    std::sort(order_.begin() + bounds[size_t(i)], order_.begin() + bounds[size_t(i) + 1], less);
  });
  // The sorted parts merged pairwise.
  for (size_t width = 1; width < size_t(parts); width *= 2)
    for (size_t i = 0; i + width < size_t(parts); i += 2 * width)
      std::inplace_merge(order_.begin() + bounds[i], order_.begin() + bounds[i + width],
                         order_.begin() + bounds[std::min(i + 2 * width, size_t(parts))], less);
}

bool TCollationOrder::SameIgnoringCase(int a, int b) const {
  return keys_[size_t(a)]->compare(*keys_[size_t(b)]) == 0 &&
         CollateCompareNoCase(names_[size_t(a)], names_[size_t(b)]) == 0;
}

TArtistNode::TArtistNode(const QString &caption) : QTreeWidgetItem(NodeType), Key(CollateKeyNoCase(caption)) {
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
