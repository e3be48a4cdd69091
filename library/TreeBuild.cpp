#include "library/TreeBuild.h"

#include <QHash>
#include <algorithm>
#include <utility>

#include "library/CollationOrder.h"
#include "library/PlaylistTree.h"
#include "library/TreeShown.h"
#include "platform/base/Collate.h"
#include "platform/base/Parallel.h"

// A store is built in runs of artists, in these steps:
//   MeetArtists    each part of the store read on a core: every record as
//                  shown, and the artists the part met;
//   GatherArtists  the distinct artists, each hash class on a core;
//   PlanRuns       the artists in the tree's order, cut into runs of about
//                  equal records;
//   DealRecords    each part's records handed to their runs, in store order;
//   BuildRun       a run's nodes, on a core each, taken while later runs are
//                  still being made.
// Most of the time goes into reading records that lie in the store's order
// while they are wanted in the tree's: the steps ask for that memory ahead.

namespace {

// Asks for memory a loop will read a few steps on: the records of a large
// library are read in an order unlike the one they lie in, and each read
// would otherwise wait for its memory in turn.
inline void Prefetch(const void *p) { __builtin_prefetch(p); }
constexpr size_t kAhead = 8;

// An artist as one part of the store met it. Values read from one piece of
// the file share their text, so the text's address finds an artist met
// before without comparing texts.
struct TMet {
  const QString *name;
  size_t hash;
  int records = 0;
  int id = 0; // its place in its hash class, once gathered
};

// The artists one part met, and their places in met by hash class: class q's
// are byClass[classFrom[q]] up to byClass[classFrom[q + 1]].
struct TPartArtists {
  std::vector<TMet> met;
  std::vector<int> byClass, classFrom;
};

// What MeetArtists makes: each record as shown, and which of its part's
// artists it has.
struct TStoreRead {
  std::vector<TShown> shown;
  std::vector<int> metOf;
  std::vector<TPartArtists> parts;
};

// Sorts a part's artists into classes hash classes (a counting sort).
void SortByClass(TPartArtists &part, int classes) {
  std::vector<int> &from = part.classFrom;
  from.assign(size_t(classes) + 1, 0);
  for (const TMet &m : part.met)
    ++from[m.hash % size_t(classes) + 1];
  for (size_t q = 1; q < from.size(); ++q)
    from[q] += from[q - 1];
  std::vector<int> at(from.begin(), from.end() - 1);
  part.byClass.resize(part.met.size());
  for (size_t i = 0; i < part.met.size(); ++i)
    part.byClass[size_t(at[part.met[i].hash % size_t(classes)]++)] = int(i);
}

TStoreRead MeetArtists(const TListStore &store, int parts) {
  const std::vector<const TListSection *> &all = store.SectionList();
  const qsizetype n = qsizetype(all.size());
  TStoreRead read;
  read.shown.resize(all.size());
  read.metOf.resize(all.size());
  read.parts.resize(size_t(parts));
  ParallelFor(parts, [&](int r) {
    QHash<const void *, int> byText;
    std::vector<TMet> &mine = read.parts[size_t(r)].met;
    for (qsizetype k = PartBegin(n, r, parts), e = PartBegin(n, r + 1, parts); k < e; ++k) {
      TShown &sh = read.shown[size_t(k)];
      sh = Shown(store, *all[size_t(k)]);
      auto it = byText.constFind(sh.artist->constData());
      if (it == byText.cend()) {
        it = byText.insert(sh.artist->constData(), int(mine.size()));
        mine.push_back({sh.artist, qHash(QStringView(*sh.artist))});
      }
      ++mine[size_t(*it)].records;
      read.metOf[size_t(k)] = *it;
    }
    SortByClass(read.parts[size_t(r)], parts);
  });
  return read;
}

// The distinct artists. An artist's id is its place in its hash class after
// the artists of the classes before it.
struct TArtists {
  std::vector<QString> names;  // by id
  std::vector<int> records;    // how many records each has
  std::vector<int> classBase;  // the first id of each hash class
  int Id(const TMet &m) const { return classBase[m.hash % (classBase.size() - 1)] + m.id; }
};

// Gathers each hash class on a core of its own, giving every TMet its id.
TArtists GatherArtists(std::vector<TPartArtists> &parts) {
  const size_t classes = parts.size();
  std::vector<std::vector<const QString *>> classNames(classes);
  std::vector<std::vector<int>> classRecords(classes);
  ParallelFor(int(classes), [&](int q) {
    QHash<QStringView, int> seen;
    for (TPartArtists &part : parts)
      for (int i = part.classFrom[size_t(q)]; i < part.classFrom[size_t(q) + 1]; ++i) {
        TMet &m = part.met[size_t(part.byClass[size_t(i)])];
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
  TArtists artists;
  artists.classBase.assign(classes + 1, 0);
  for (size_t q = 0; q < classes; ++q)
    artists.classBase[q + 1] = artists.classBase[q] + int(classNames[q].size());
  artists.names.reserve(size_t(artists.classBase.back()));
  for (const std::vector<const QString *> &cls : classNames)
    for (const QString *name : cls)
      artists.names.push_back(*name);
  artists.records.reserve(artists.names.size());
  for (const std::vector<int> &cls : classRecords)
    artists.records.insert(artists.records.end(), cls.begin(), cls.end());
  return artists;
}

// A run's artist: its caption and collation key.
using TRunArtist = std::pair<const QString *, const QCollatorSortKey *>;

// The runs: their artists in the tree's order, and for each artist id its
// run and its place in that run.
struct TRunPlan {
  std::vector<std::vector<TRunArtist>> artists;
  std::vector<int> runOf, slotOf;
  int Count() const { return int(artists.size()); }
};

// Cuts the sorted artists into about wanted runs of about equal records, of
// n records in all.
TRunPlan PlanRuns(const TArtists &artists, const TCollationOrder &order, qsizetype n, int wanted) {
  TRunPlan plan;
  if (artists.names.empty())
    return plan;
  plan.runOf.resize(artists.names.size());
  plan.slotOf.resize(artists.names.size());
  plan.artists.emplace_back();
  qsizetype taken = 0;
  for (int id : order.Order()) {
    if (!plan.artists.back().empty() && taken >= n * qsizetype(plan.artists.size()) / wanted)
      plan.artists.emplace_back();
    plan.runOf[size_t(id)] = plan.Count() - 1;
    plan.slotOf[size_t(id)] = int(plan.artists.back().size());
    plan.artists.back().emplace_back(&artists.names[size_t(id)], &order.Key(id));
    taken += artists.records[size_t(id)];
  }
  return plan;
}

// One record of a run: its artist's place among the run's artists.
struct TRunRecord {
  int artist;
  TShown shown;
};

// dealt[r][p]: the records of part r that belong to run p, in store order.
using TDealt = std::vector<std::vector<std::vector<TRunRecord>>>;

TDealt DealRecords(const TStoreRead &read, const TArtists &artists, const TRunPlan &plan) {
  const int parts = int(read.parts.size()), runs = plan.Count();
  const qsizetype n = qsizetype(read.shown.size());
  TDealt dealt(static_cast<size_t>(parts));
  ParallelFor(parts, [&](int r) {
    std::vector<std::vector<TRunRecord>> &mine = dealt[size_t(r)];
    mine.resize(size_t(runs));
    auto idOf = [&](qsizetype k) { return artists.Id(read.parts[size_t(r)].met[size_t(read.metOf[size_t(k)])]); };
    // Counted first: a million records grown a step at a time would be held
    // twice over at the last step.
    std::vector<size_t> count(size_t(runs), 0);
    const qsizetype b = PartBegin(n, r, parts), e = PartBegin(n, r + 1, parts);
    for (qsizetype k = b; k < e; ++k)
      ++count[size_t(plan.runOf[size_t(idOf(k))])];
    for (int p = 0; p < runs; ++p)
      mine[size_t(p)].reserve(count[size_t(p)]);
    for (qsizetype k = b; k < e; ++k) {
      const int id = idOf(k);
      mine[size_t(plan.runOf[size_t(id)])].push_back({plan.slotOf[size_t(id)], read.shown[size_t(k)]});
    }
  });
  return dealt;
}

// An album of one artist, found by its exact caption. A pair, which Qt
// hashes itself: no hash overload of ours shares the name of Qt's.
using TAlbumKey = std::pair<int, QStringView>;

// A run's records grouped by album: the first step of BuildRun.
struct TRunAlbums {
  struct TRec {
    const QString *title;
    const TListSection *section;
    const QString *songArtist;
    quint32 order;
  };
  struct TAlbum {
    const QString *caption;
    qsizetype first = 0, count = 0; // its records in records
  };
  std::vector<TAlbum> albums;
  std::vector<std::vector<int>> ofArtist; // each artist's albums, in the order first met
  std::vector<TRec> records;             // each album's together, in store order
};

TRunAlbums GroupByAlbum(size_t artistCount, const std::vector<const std::vector<TRunRecord> *> &parts) {
  TRunAlbums run;
  run.ofArtist.resize(artistCount);
  QHash<TAlbumKey, int> albumIndex;
  std::vector<std::pair<int, TRunAlbums::TRec>> met; // album, record; in store order
  size_t total = 0;
  for (const std::vector<TRunRecord> *part : parts)
    total += part->size();
  met.reserve(total);
  for (const std::vector<TRunRecord> *part : parts)
    for (size_t i = 0; i < part->size(); ++i) {
      if (i + kAhead < part->size())
        Prefetch((*part)[i + kAhead].shown.album);
      const TRunRecord &r = (*part)[i];
      const TAlbumKey key{r.artist, *r.shown.album};
      auto b = albumIndex.constFind(key);
      if (b == albumIndex.cend()) {
        b = albumIndex.insert(key, int(run.albums.size()));
        run.ofArtist[size_t(r.artist)].push_back(int(run.albums.size()));
        run.albums.push_back({r.shown.album});
      }
      ++run.albums[size_t(*b)].count;
      met.push_back({*b, {r.shown.title, r.shown.section, r.shown.songArtist, r.shown.order}});
    }
  // Each album's records together, still in store order (a counting sort).
  run.records.resize(met.size());
  std::vector<qsizetype> fill(run.albums.size());
  qsizetype next = 0;
  for (size_t a = 0; a < run.albums.size(); ++a) {
    run.albums[a].first = fill[a] = next;
    next += run.albums[a].count;
  }
  for (const auto &[album, rec] : met)
    run.records[size_t(fill[size_t(album)]++)] = rec;
  return run;
}

// Sorts each album's records by track order, then title; equal ones keep
// the store order.
void SortTitles(TRunAlbums &run) {
  // Two albums on, the titles are asked for; one on, their texts.
  auto ask = [&](size_t a, bool texts) {
    if (a >= run.albums.size())
      return;
    for (qsizetype k = run.albums[a].first; k < run.albums[a].first + run.albums[a].count; ++k) {
      const QString *title = run.records[size_t(k)].title;
      Prefetch(texts ? static_cast<const void *>(title->constData()) : title);
    }
  };
  for (size_t a = 0; a < run.albums.size(); ++a) {
    ask(a + 2, false);
    ask(a + 1, true);
    const TRunAlbums::TAlbum &alb = run.albums[a];
    std::stable_sort(run.records.begin() + alb.first, run.records.begin() + alb.first + alb.count,
                     [](const TRunAlbums::TRec &x, const TRunAlbums::TRec &y) {
                       return x.order != y.order ? x.order < y.order : CollateLess(*x.title, *y.title);
                     });
  }
}

// The title nodes of one album. Their sections lie in the store's order, not
// in this one: they are asked for a few records ahead.
QList<QTreeWidgetItem *> TitleNodes(const TRunAlbums &run, const TRunAlbums::TAlbum &alb) {
  QList<QTreeWidgetItem *> titles;
  titles.reserve(alb.count);
  const size_t end = run.records.size();
  for (qsizetype k = alb.first; k < alb.first + alb.count; ++k) {
    if (size_t(k) + kAhead < end) {
      const TListSection *ahead = run.records[size_t(k) + kAhead].section;
      Prefetch(ahead);
      Prefetch(&ahead->seq);
    }
    if (size_t(k) + kAhead / 2 < end)
      Prefetch(run.records[size_t(k) + kAhead / 2].section->name.constData());
    const TRunAlbums::TRec &rec = run.records[size_t(k)];
    titles << new TSongNode(rec.section->name, *rec.title, rec.section->seq, rec.order,
                            rec.songArtist ? *rec.songArtist : QString());
  }
  return titles;
}

// The artist nodes of a run, each with its albums sorted below. Made in the
// tree's order once the records are sorted: the nodes of an album then lie
// side by side in memory, where a node made as its record came would be
// anywhere, and every later walk of the tree (attaching it to the view first
// of all) runs through memory in order.
QList<QTreeWidgetItem *> MakeNodes(const std::vector<TRunArtist> &artists, TRunAlbums &run) {
  QList<QTreeWidgetItem *> top;
  top.reserve(qsizetype(artists.size()));
  for (size_t a = 0; a < artists.size(); ++a) {
    std::vector<int> &own = run.ofArtist[a];
    if (own.empty())
      continue;
    std::stable_sort(own.begin(), own.end(), [&](int x, int y) {
      return CollateLess(*run.albums[size_t(x)].caption, *run.albums[size_t(y)].caption);
    });
    auto *node = new TArtistNode(*artists[a].first, *artists[a].second);
    QList<QTreeWidgetItem *> albumNodes;
    albumNodes.reserve(qsizetype(own.size()));
    for (int b : own) {
      const TRunAlbums::TAlbum &alb = run.albums[size_t(b)];
      auto *albumNode = new QTreeWidgetItem(QStringList{*alb.caption});
      albumNode->addChildren(TitleNodes(run, alb));
      albumNodes << albumNode;
    }
    node->addChildren(albumNodes);
    top << node;
  }
  return top;
}

// The nodes of one run of artists, each artist complete and sorted below.
// parts: the run's records of each part of the store, in store order.
QList<QTreeWidgetItem *> BuildRun(const std::vector<TRunArtist> &artists,
                                  const std::vector<const std::vector<TRunRecord> *> &parts) {
  TRunAlbums run = GroupByAlbum(artists.size(), parts);
  SortTitles(run);
  return MakeNodes(artists, run);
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
  const qsizetype n = qsizetype(store.SectionList().size());
  // As many parts of the store, and hash classes of artists, as cores; the
  // nodes are made in more runs, a few a core, which keep every core busy
  // while the window is built on one of them.
  const int parts = ParallelParts(n, 1500);
  const int wanted = ParallelParts(n, 1500, 4);
  TStoreRead read = MeetArtists(store, parts);
  const TArtists artists = GatherArtists(read.parts);
  const TCollationOrder order(artists.names, true);
  const TRunPlan plan = PlanRuns(artists, order, n, wanted);
  const TDealt dealt = DealRecords(read, artists, plan);
  // Copied into the runs' records: a million of them are worth giving back.
  std::vector<TShown>().swap(read.shown);
  std::vector<int>().swap(read.metOf);
  const int runs = plan.Count();
  {
    std::lock_guard<std::mutex> lock(m_);
    made_.resize(size_t(runs));
    count_ = runs;
    changed_.notify_all();
  }
  ParallelFor(runs, [&](int p) {
    std::vector<const std::vector<TRunRecord> *> records;
    for (int r = 0; r < parts; ++r)
      records.push_back(&dealt[size_t(r)][size_t(p)]);
    QList<QTreeWidgetItem *> nodes = BuildRun(plan.artists[size_t(p)], records);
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
