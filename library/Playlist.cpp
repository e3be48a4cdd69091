#include "library/Playlist.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTreeWidget>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

#include "library/Addlist.h"
#include "library/Listedit.h"
#include "library/Parallel.h"
#include "platform/Prompts.h"
#include "settings/Regdata.h"

TListMgr *ListMgr = nullptr;

namespace {

// The file holds each value on one line, and a NUL ends its text: a line
// break or NUL pasted into a field would split the record, or hide every
// record after it, at the next load. Each run of them becomes one space.
QString OneLine(QString s) {
  static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{0}]+"));
  return s.replace(breaks, QStringLiteral(" "));
}

// Keeps a widget from repainting while it changes, also when a step throws.
class TSuspendRedraw {
public:
  explicit TSuspendRedraw(QWidget *w) : w_(w), was_(w->updatesEnabled()) { w_->setUpdatesEnabled(false); }
  ~TSuspendRedraw() { w_->setUpdatesEnabled(was_); }

private:
  QWidget *w_;
  bool was_;
};

// More changed paths than this and building the tree anew is the cheaper way.
constexpr size_t kMovedNodesLimit = 2000;

// The distinct non-empty values that valueOf gives for the last section of
// each path, in locale order ignoring case, the spelling met first in store
// order kept; one per line, each ended by CR LF.
QString NameLines(const TListStore &store, const std::function<QString(const TListSection &)> &valueOf) {
  const std::vector<const TListSection *> &all = store.SectionList();
  const qsizetype n = qsizetype(all.size());
  const int parts = ParallelParts(n, 20000);
  std::vector<std::vector<QString>> found(static_cast<size_t>(parts));
  ParallelFor(parts, [&](int i) {
    QSet<QString> seen;
    for (qsizetype k = PartBegin(n, i, parts), e = PartBegin(n, i + 1, parts); k < e; ++k) {
      QString v = valueOf(store.Effective(*all[size_t(k)]));
      if (!v.isEmpty() && !seen.contains(v)) {
        seen.insert(v);
        found[size_t(i)].push_back(std::move(v));
      }
    }
  });
  std::vector<QString> names;
  QSet<QString> seen;
  for (std::vector<QString> &part : found)
    for (QString &v : part)
      if (!seen.contains(v)) {
        seen.insert(v);
        names.push_back(std::move(v));
      }
  // Sorted once; of names equal but for case the order keeps the first met
  // at the head of its run.
  const TCollationOrder order(names, false);
  QString out;
  int runHead = -1;
  for (int i : order.Order()) {
    if (runHead >= 0 && order.SameIgnoringCase(runHead, i))
      continue;
    runHead = i;
    out += names[size_t(i)];
    out += QLatin1String("\r\n");
  }
  return out;
}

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

struct TListMgr::TPrefetch {
  QString file;
  TFileStamp stamp;
  TListStore store;
  TTreeRuns runs; // the tree's nodes, made once the store is read
  std::mutex m;
  std::condition_variable readEnded;
  bool read = false, readOk = false;
  std::thread worker;

  explicit TPrefetch(const QString &f) : file(f) {
    worker = std::thread([this] {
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
    });
  }
  ~TPrefetch() { Wait(); }
  void Wait() {
    if (worker.joinable())
      worker.join();
  }
  // True when the read is of file as it is now; the tree may still be in the making.
  bool Fits(const QString &f) {
    std::unique_lock<std::mutex> lock(m);
    readEnded.wait(lock, [this] { return read; });
    return readOk && f == file && stamp == TFileStamp::Of(file);
  }
};

std::unique_ptr<TListMgr::TPrefetch> TListMgr::readAhead_;

void TListMgr::ReadAhead(const QString &appPath) { readAhead_ = std::make_unique<TPrefetch>(appPath + "deflist.dat"); }

void TListMgr::DropReadAhead() { readAhead_.reset(); }

TSongNode::TSongNode(const QString &fileName, const QString &title, quint64 seq)
    : QTreeWidgetItem(NodeType), FileName(fileName), Title(title), Seq(seq) {}

QVariant TSongNode::data(int column, int role) const {
  if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
    return Title;
  return QTreeWidgetItem::data(column, role);
}

int TSongNode::ImageIndex() const {
  return FileName.endsWith(".wav", Qt::CaseInsensitive) ? WavImage : OtherImage;
}

aSongFile TSongNode::Song() const {
  return {FileName, parent() ? parent()->text(0) : QString(), Title};
}

std::optional<aSongFile> SongOf(const QTreeWidgetItem *node) {
  if (!node || node->type() != TSongNode::NodeType)
    return std::nullopt;
  return static_cast<const TSongNode *>(node)->Song();
}

TListMgr::TListMgr(const QString &appPath, QObject *parent) : QObject(parent), AppPath(appPath) {
  ListMgr = this;
  RipPath = AppPath + "Ripped/";
  // Created at every start, whatever folder the settings name.
  QDir().mkpath(RipPath);
  ListFile = AppPath + "deflist.dat";
  prefetch_ = std::move(readAhead_);
  if (!prefetch_ || prefetch_->file != ListFile)
    prefetch_ = std::make_unique<TPrefetch>(ListFile);
  LoadSettings();
}

TListMgr::~TListMgr() {
  if (ListMgr == this)
    ListMgr = nullptr;
}

void TListMgr::LoadSettings() {
  if (!Reg)
    return;
  Mp3 = TMp3Choice::Load(*Reg);
  FlacLevel = LoadFlacLevel(*Reg);
  RipPath = Reg->ReadString("Settings", "DefaultRip", RipPath);
}

void TListMgr::WaitForStartRead() {
  if (prefetch_)
    prefetch_->Wait();
}

void TListMgr::FinishOpen() {
  if (openPending_)
    OpenList(ListFile);
}

void TListMgr::OpenList(const QString &fileName) {
  if (std::exchange(DeferFirstOpen, false) && prefetch_ && fileName == prefetch_->file) {
    ListFile = fileName;
    openPending_ = true;
    return;
  }
  openPending_ = false;
  const std::unique_ptr<TPrefetch> pre = std::move(prefetch_);
  // The old nodes share their texts with the old records: drop both before
  // the file is read again, or a large library is held twice.
  if (Tree)
    Tree->clear();
  ListFile = fileName;
  QList<QTreeWidgetItem *> nodes;
  bool taken = false;
  if (pre && pre->Fits(fileName)) {
    // The nodes go into the tree a run of artists at a time, as they are
    // made; the store is taken once the last is, as they are made from it.
    try {
      if (Tree) {
        TSuspendRedraw suspend(Tree);
        while (std::optional<QList<QTreeWidgetItem *>> run = pre->runs.Next())
          Tree->addTopLevelItems(*run);
      }
      pre->Wait();
      ListIni.Swap(pre->store);
      taken = true;
    } catch (...) {
      // Built again below, where a failure reaches the caller.
      pre->Wait();
      if (Tree)
        Tree->clear();
    }
  }
  if (!taken) {
    ListIni.SetFileName(fileName);
    ListIni.Reload();
    nodes = BuildTreeNodes(ListIni);
  }
  if (!ListIni.Refused().isEmpty())
    Prompts().MessageBox(QApplication::activeWindow(), ListIni.Refused(), QApplication::applicationName(),
                         TPrompts::IconWarning);
  if (!Tree) {
    qDeleteAll(nodes);
    return;
  }
  TSuspendRedraw suspend(Tree);
  Tree->addTopLevelItems(nodes);
  treeStale_ = false;
}

void TListMgr::Changed(const std::vector<TTreePlace> &places) {
  try {
    ListIni.Save();
  } catch (...) {
    // The file stays as it was and so does the tree; the next change rebuilds it.
    treeStale_ = true;
    throw;
  }
  if (!Tree)
    return;
  if (treeStale_ || places.size() > kMovedNodesLimit) {
    FillTree();
    return;
  }
  TSuspendRedraw suspend(Tree);
  if (!MoveTreeNodes(Tree, ListIni, places)) {
    FillTree();
    return;
  }
  // As a tree built anew: every node collapsed, nothing selected.
  Tree->collapseAll();
  Tree->setCurrentItem(nullptr);
  Tree->clearSelection();
  Tree->scrollToTop();
}

void TListMgr::SaveSong(QString FileName, QString Artist, QString Album, QString Title) {
  SaveSongs(Artist, {{FileName, Album, Title}});
}

void TListMgr::SaveSongs(const QString &Artist, const QList<aSongFile> &Songs) {
  FinishOpen();
  if (Songs.isEmpty())
    return;
  const QString artist = OneLine(Artist);
  QStringList keys;
  for (const aSongFile &song : Songs)
    keys << OneLine(song.FileName);
  const std::vector<TTreePlace> places = TreePlaces(ListIni, keys);
  for (qsizetype i = 0; i < Songs.size(); ++i) {
    ListIni.WriteString(keys[i], LineName::Artist, artist);
    ListIni.WriteString(keys[i], LineName::Album, OneLine(Songs[i].Album));
    ListIni.WriteString(keys[i], LineName::Title, OneLine(Songs[i].Title));
  }
  Changed(places);
}

void TListMgr::DeleteSong(QString FileName) {
  FinishOpen();
  const std::vector<TTreePlace> places = TreePlaces(ListIni, {FileName});
  ListIni.EraseSection(FileName);
  Changed(places);
}

void TListMgr::DeleteWhere(const std::function<bool(const TListSection &)> &match) {
  FinishOpen();
  // Walking the names in store order and removing the section a name reaches
  // (the last of that name) while it matches comes to this: of each path, the
  // matching sections at the end of its chain go.
  const std::vector<const TListSection *> &all = ListIni.SectionList();
  const qsizetype n = qsizetype(all.size());
  const int parts = ParallelParts(n, 20000);
  std::vector<QStringList> found(static_cast<size_t>(parts));
  ParallelFor(parts, [&](int i) {
    for (qsizetype k = PartBegin(n, i, parts), e = PartBegin(n, i + 1, parts); k < e; ++k)
      if (!all[size_t(k)]->nextSame && match(*all[size_t(k)]))
        found[size_t(i)] << all[size_t(k)]->name;
  });
  QStringList keys;
  for (const QStringList &part : found)
    keys << part;
  const std::vector<TTreePlace> places = TreePlaces(ListIni, keys);
  for (const QString &key : keys)
    for (const TListSection *s = ListIni.Find(key); s && match(*s); s = ListIni.Find(key))
      ListIni.EraseSection(key);
  Changed(places);
}

void TListMgr::DeleteAlbum(QString Artist, QString Album) {
  DeleteWhere([&](const TListSection &s) {
    return TListStore::Value(&s, LineName::Artist) == Artist && TListStore::Value(&s, LineName::Album) == Album;
  });
}

void TListMgr::DeleteArtist(QString Artist) {
  DeleteWhere([&](const TListSection &s) { return TListStore::Value(&s, LineName::Artist) == Artist; });
}

QString TListMgr::GetArtists() const {
  if (Tree && !treeStale_)
    return TreeArtistLines(Tree);
  return NameLines(ListIni, [](const TListSection &s) { return TListStore::Value(&s, LineName::Artist); });
}

QString TListMgr::GetAlbums(QString Artist) const {
  if (Tree && !treeStale_)
    return TreeAlbumLines(Tree, Artist);
  return NameLines(ListIni, [&](const TListSection &s) {
    return TListStore::Value(&s, LineName::Artist) == Artist ? TListStore::Value(&s, LineName::Album) : QString();
  });
}

void TListMgr::FillTree() {
  if (openPending_) {
    FinishOpen(); // fills the tree from the store it takes
    return;
  }
  if (!Tree)
    return;
  TSuspendRedraw suspend(Tree);
  Tree->clear();
  Tree->addTopLevelItems(BuildTreeNodes(ListIni));
  treeStale_ = false;
}

void TListMgr::OpenAddDialog(const QString *artist, const QString *album) {
  FinishOpen();
  auto dlg = std::make_unique<TfrmAddToList>(QApplication::activeWindow());
  dlg->SetArtistList(GetArtists());
  if (artist) {
    dlg->ComboArtists->setEditText(*artist);
    dlg->SetAlbumList(GetAlbums(*artist));
  }
  if (album)
    dlg->ComboAlbums->setEditText(*album);
  dlg->exec();
}

void TListMgr::AddSongs() { OpenAddDialog(nullptr, nullptr); }

void TListMgr::AddSongsToArtist(QString Artist) { OpenAddDialog(&Artist, nullptr); }

void TListMgr::AddSongsToAlbum(QString Artist, QString Album) { OpenAddDialog(&Artist, &Album); }

void TListMgr::EditItem(QString FileName) {
  FinishOpen();
  auto dlg = std::make_unique<TfrmEdit>(QApplication::activeWindow());
  const QString artist = ListIni.ReadString(FileName, LineName::Artist);
  dlg->SetArtistList(GetArtists());
  dlg->ComboArtists->setEditText(artist);
  dlg->SetAlbumList(GetAlbums(artist));
  dlg->ComboAlbums->setEditText(ListIni.ReadString(FileName, LineName::Album));
  dlg->EditSong->setText(ListIni.ReadString(FileName, LineName::Title));
  dlg->SetFileName(FileName);
  dlg->exec();
  if (!dlg->Cancelled)
    SaveSong(FileName, dlg->Artist, dlg->Album, dlg->Title);
}

bool TListMgr::BrowseForFolder(QString StartFolder, QString Prompt) {
  const QString start = StartFolder.isEmpty() ? AppPath : StartFolder;
  const QString chosen = Prompts().BrowseForFolder(QApplication::activeWindow(), Prompt, start);
  if (chosen.isEmpty())
    return false;
  const QFileInfo fi(chosen);
  if (!fi.isDir())
    return false; // not a folder of the file system
  QString path = QDir::cleanPath(fi.absoluteFilePath());
  FolderPath = path;
  FolderName = path == "/" ? path : QFileInfo(path).fileName();
  return true;
}
