#include "library/PlaylistTree.h"

#include <QHash>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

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

// An album of one artist, found by its exact caption.
struct TAlbumKey {
  int artist;
  QStringView caption;
  bool operator==(const TAlbumKey &o) const { return artist == o.artist && caption == o.caption; }
};
size_t qHash(const TAlbumKey &k, size_t seed = 0) { return qHashMulti(seed, k.artist, k.caption); }

// One record of a run: its artist's place among the run's artists.
struct TRunRecord {
  int artist;
  TShown shown;
};

// Asks for memory a loop will read a few steps on: the records of a large
// library are read in an order unlike the one they lie in, and each read
// would otherwise wait for its memory in turn.
inline void Prefetch(const void *p) { __builtin_prefetch(p); }
constexpr size_t kAhead = 8;

// The nodes of one run of artists, each artist complete and sorted below;
// artists[i] is the caption and key of the run's i-th artist in the tree's
// order. The records come in store order, so equal titles keep it. They are
// grouped and sorted first and the nodes made after, in the tree's order:
// the nodes of an album then lie side by side in memory, where a node made
// as its record came would be anywhere, and every later walk of the tree
// (attaching it to the view first of all) runs through memory in order.
// records: the run's records of each part of the store, in store order.
QList<QTreeWidgetItem *> BuildRun(const std::vector<std::pair<const QString *, const QCollatorSortKey *>> &artists,
                                  const std::vector<const std::vector<TRunRecord> *> &records) {
  struct TRec {
    const QString *title;
    const TListSection *section;
  };
  struct TAlbum {
    const QString *caption;
    qsizetype first = 0, count = 0; // its records in byAlbum
  };
  std::vector<std::vector<int>> albumsOf(artists.size()); // in the order first met
  QHash<TAlbumKey, int> albumIndex;
  std::vector<TAlbum> albums;
  std::vector<std::pair<int, TRec>> recs; // album, record; in store order
  size_t total = 0;
  for (const std::vector<TRunRecord> *part : records)
    total += part->size();
  recs.reserve(total);
  auto group = [&](const TRunRecord &r) {
    const TShown &sh = r.shown;
    const TAlbumKey key{r.artist, *sh.album};
    auto b = albumIndex.constFind(key);
    if (b == albumIndex.cend()) {
      b = albumIndex.insert(key, int(albums.size()));
      albumsOf[size_t(r.artist)].push_back(int(albums.size()));
      albums.push_back({sh.album});
    }
    ++albums[size_t(*b)].count;
    recs.push_back({*b, {sh.title, sh.section}});
  };
  for (const std::vector<TRunRecord> *part : records)
    for (size_t i = 0; i < part->size(); ++i) {
      if (i + kAhead < part->size())
        Prefetch((*part)[i + kAhead].shown.album);
      group((*part)[i]);
    }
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
  // Two albums on, the titles are asked for; one on, their texts.
  auto ask = [&](size_t a, bool texts) {
    if (a < albums.size())
      for (qsizetype k = albums[a].first; k < albums[a].first + albums[a].count; ++k)
        Prefetch(texts ? static_cast<const void *>(byAlbum[size_t(k)].title->constData()) : byAlbum[size_t(k)].title);
  };
  for (size_t a = 0; a < albums.size(); ++a) {
    ask(a + 2, false);
    ask(a + 1, true);
    const TAlbum &alb = albums[a];
    std::stable_sort(byAlbum.begin() + alb.first, byAlbum.begin() + alb.first + alb.count,
                     [](const TRec &x, const TRec &y) { return CollateLess(*x.title, *y.title); });
  }

  QList<QTreeWidgetItem *> top;
  top.reserve(qsizetype(artists.size()));
  for (size_t a = 0; a < artists.size(); ++a) {
    std::vector<int> &own = albumsOf[a];
    if (own.empty())
      continue;
    std::stable_sort(own.begin(), own.end(), [&](int x, int y) {
      return CollateLess(*albums[size_t(x)].caption, *albums[size_t(y)].caption);
    });
    auto *node = new TArtistNode(*artists[a].first, *artists[a].second);
    QList<QTreeWidgetItem *> albumNodes;
    albumNodes.reserve(qsizetype(own.size()));
    for (int b : own) {
      const TAlbum &alb = albums[size_t(b)];
      auto *albumNode = new QTreeWidgetItem(QStringList{*alb.caption});
      QList<QTreeWidgetItem *> titles;
      titles.reserve(alb.count);
      for (qsizetype k = alb.first; k < alb.first + alb.count; ++k) {
        // The records lie in the store's order, not in this one.
        if (size_t(k) + kAhead < byAlbum.size()) {
          const TListSection *ahead = byAlbum[size_t(k) + kAhead].section;
          Prefetch(ahead);
          Prefetch(&ahead->seq);
        }
        if (size_t(k) + kAhead / 2 < byAlbum.size())
          Prefetch(byAlbum[size_t(k) + kAhead / 2].section->name.constData());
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

void TTreeRuns::Build(const TListStore &store) {
  try {
    Make(store);
  } catch (...) {
    std::lock_guard<std::mutex> lock(m_);
    failure_ = std::current_exception();
    changed_.notify_all();
    throw;
  }
}

void TTreeRuns::Make(const TListStore &store) {
  const std::vector<const TListSection *> &all = store.SectionList();
  const qsizetype n = qsizetype(all.size());
  // Parts of the store, read on several cores, and as many hash classes of
  // artists; the nodes are made in more runs, a few a core, which keep every
  // core busy while the window is built on one of them.
  const int parts = ParallelParts(n, 1500);
  const int wanted = ParallelParts(n, 1500, 4);
  std::vector<TShown> shown(all.size());

  // Each record as shown, and the artists each part met. Values read from
  // one piece of the file share their text, so the text's address finds an
  // artist met before without comparing texts.
  struct TMet {
    const QString *name;
    size_t hash;
    int records = 0;
    int id = 0; // its place in its hash class, once known
  };
  std::vector<std::vector<TMet>> met(static_cast<size_t>(parts));
  // byClass[r]: the places in met[r] by hash class, class q from classFrom[r][q] on.
  std::vector<std::vector<int>> byClass(static_cast<size_t>(parts)), classFrom(static_cast<size_t>(parts));
  std::vector<int> metOf(all.size());
  ParallelFor(parts, [&](int r) {
    QHash<const void *, int> byText;
    std::vector<TMet> &mine = met[size_t(r)];
    for (qsizetype k = PartBegin(n, r, parts), e = PartBegin(n, r + 1, parts); k < e; ++k) {
      TShown &sh = shown[size_t(k)];
      sh = Shown(store, *all[size_t(k)]);
      auto it = byText.constFind(sh.artist->constData());
      if (it == byText.cend()) {
        it = byText.insert(sh.artist->constData(), int(mine.size()));
        mine.push_back({sh.artist, qHash(QStringView(*sh.artist))});
      }
      ++mine[size_t(*it)].records;
      metOf[size_t(k)] = *it;
    }
    std::vector<int> &from = classFrom[size_t(r)];
    from.assign(size_t(parts) + 1, 0);
    for (const TMet &m : mine)
      ++from[m.hash % size_t(parts) + 1];
    for (size_t q = 1; q < from.size(); ++q)
      from[q] += from[q - 1];
    std::vector<int> at(from.begin(), from.end() - 1);
    byClass[size_t(r)].resize(mine.size());
    for (size_t i = 0; i < mine.size(); ++i)
      byClass[size_t(r)][size_t(at[mine[i].hash % size_t(parts)]++)] = int(i);
  });

  // The distinct artists, each hash class gathered on a core of its own; an
  // artist's id is its place in its class after the classes before it.
  std::vector<std::vector<const QString *>> classNames(static_cast<size_t>(parts));
  std::vector<std::vector<int>> classRecords(static_cast<size_t>(parts));
  ParallelFor(parts, [&](int q) {
    QHash<QStringView, int> seen;
    for (int r = 0; r < parts; ++r)
      for (int i = classFrom[size_t(r)][size_t(q)]; i < classFrom[size_t(r)][size_t(q) + 1]; ++i) {
        TMet &m = met[size_t(r)][size_t(byClass[size_t(r)][size_t(i)])];
        auto it = seen.constFind(*m.name);
        if (it == seen.cend()) {
          it = seen.insert(*m.name, int(classNames[size_t(q)].size()));
          classNames[size_t(q)].push_back(m.name);
          classRecords[size_t(q)].push_back(0);
        }
        m.id = *it;
        classRecords[size_t(q)][size_t(*it)] += m.records;
      }
  });
  std::vector<int> classBase(size_t(parts) + 1, 0);
  for (int q = 0; q < parts; ++q)
    classBase[size_t(q) + 1] = classBase[size_t(q)] + int(classNames[size_t(q)].size());
  std::vector<QString> names;
  names.reserve(size_t(classBase.back()));
  for (const std::vector<const QString *> &cls : classNames)
    for (const QString *name : cls)
      names.push_back(*name);
  std::vector<int> records;
  records.reserve(names.size());
  for (const std::vector<int> &cls : classRecords)
    records.insert(records.end(), cls.begin(), cls.end());

  // Their order, and runs of artists in that order of about equal records.
  const TCollationOrder order(names, true);
  const std::vector<int> &sorted = order.Order();
  std::vector<int> runOf(names.size()), slotOf(names.size());
  std::vector<std::vector<std::pair<const QString *, const QCollatorSortKey *>>> runArtists(1);
  qsizetype taken = 0;
  for (int id : sorted) {
    if (!runArtists.back().empty() && taken >= n * qsizetype(runArtists.size()) / wanted)
      runArtists.emplace_back();
    runOf[size_t(id)] = int(runArtists.size()) - 1;
    slotOf[size_t(id)] = int(runArtists.back().size());
    runArtists.back().emplace_back(&names[size_t(id)], &order.Key(id));
    taken += records[size_t(id)];
  }
  const int runs = names.empty() ? 0 : int(runArtists.size());

  // The records of each run from each part, in store order.
  std::vector<std::vector<std::vector<TRunRecord>>> of(static_cast<size_t>(parts));
  ParallelFor(parts, [&](int r) {
    std::vector<std::vector<TRunRecord>> &mine = of[size_t(r)];
    mine.resize(size_t(runs));
    auto idOf = [&](qsizetype k) {
      const TMet &m = met[size_t(r)][size_t(metOf[size_t(k)])];
      return classBase[m.hash % size_t(parts)] + m.id;
    };
    // Counted first: a million records grown a step at a time would be held
    // twice over at the last step.
    std::vector<size_t> count(size_t(runs), 0);
    const qsizetype b = PartBegin(n, r, parts), e = PartBegin(n, r + 1, parts);
    for (qsizetype k = b; k < e; ++k)
      ++count[size_t(runOf[size_t(idOf(k))])];
    for (int p = 0; p < runs; ++p)
      mine[size_t(p)].reserve(count[size_t(p)]);
    for (qsizetype k = b; k < e; ++k) {
      const int id = idOf(k);
      mine[size_t(runOf[size_t(id)])].push_back({slotOf[size_t(id)], shown[size_t(k)]});
    }
  });
  // Copied into the runs' records: a million of them are worth giving back.
  std::vector<TShown>().swap(shown);
  std::vector<int>().swap(metOf);
  {
    std::lock_guard<std::mutex> lock(m_);
    made_.resize(size_t(runs));
    count_ = runs;
    changed_.notify_all();
  }
  ParallelFor(runs, [&](int p) {
    std::vector<const std::vector<TRunRecord> *> records;
    for (int r = 0; r < parts; ++r)
      records.push_back(&of[size_t(r)][size_t(p)]);
    QList<QTreeWidgetItem *> nodes = BuildRun(runArtists[size_t(p)], records);
    std::lock_guard<std::mutex> lock(m_);
    made_[size_t(p)] = std::move(nodes);
    changed_.notify_all();
  });
}

std::optional<QList<QTreeWidgetItem *>> TTreeRuns::Next() {
  std::unique_lock<std::mutex> lock(m_);
  changed_.wait(lock, [this] {
    return failure_ || (count_ >= 0 && (next_ >= count_ || made_[size_t(next_)]));
  });
  if (failure_)
    std::rethrow_exception(failure_);
  if (next_ >= count_)
    return std::nullopt;
  return std::exchange(made_[size_t(next_++)], std::nullopt);
}

TTreeRuns::~TTreeRuns() {
  for (std::optional<QList<QTreeWidgetItem *>> &run : made_)
    if (run)
      qDeleteAll(*run);
}

QList<QTreeWidgetItem *> BuildTreeNodes(const TListStore &store) {
  TTreeRuns runs;
  runs.Build(store);
  QList<QTreeWidgetItem *> top;
  while (std::optional<QList<QTreeWidgetItem *>> run = runs.Next())
    top << *run;
  return top;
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
  const int parts = ParallelParts(n, 250);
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
