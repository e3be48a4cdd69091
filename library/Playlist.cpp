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
#include <malloc.h>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "library/Addlist.h"
#include "library/CollationOrder.h"
#include "library/Listedit.h"
#include "library/SuspendRedraw.h"
#include "library/TreeBuild.h"
#include "library/TreeShown.h"
#include "platform/base/Parallel.h"
#include "platform/tags/TagWrite.h"
#include "platform/ui/Prompts.h"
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

} // namespace

TListMgr::TListMgr(const QString &appPath, QObject *parent)
    : QObject(parent), AppPath(appPath), open_(appPath + "deflist.dat") {
  ListMgr = this;
  RipPath = AppPath + "Ripped/";
  // Created at every start, whatever folder the settings name.
  QDir().mkpath(RipPath);
  ListFile = AppPath + "deflist.dat";
  LoadSettings();
}

QWidget *TListMgr::OwnerWindow() const {
  if (QWidget *active = QApplication::activeWindow())
    return active;
  return Tree ? Tree->window() : nullptr;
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
  WriteTags = Reg->ReadBool("Settings", "WriteTags", false);
}

void TListMgr::ReadAhead(const QString &appPath) { TLibraryOpen::ReadAhead(appPath + "deflist.dat"); }

void TListMgr::DropReadAhead() { TLibraryOpen::DropReadAhead(); }

void TListMgr::WaitForStartRead() { open_.WaitForRead(); }

void TListMgr::DeferFirstOpen() { open_.DeferFirst(); }

void TListMgr::FinishOpen() {
  if (open_.State() == TLibraryOpen::TState::Deferred)
    OpenList(ListFile);
}

TListStore &TListMgr::Opened() {
  FinishOpen();
  return ListIni;
}

void TListMgr::OpenList(const QString &fileName) {
  if (open_.Defer(fileName)) {
    ListFile = fileName;
    return;
  }
  // The old nodes share their texts with the old records: drop both before
  // the file is read again, or a large library is held twice.
  if (Tree)
    Tree->clear();
  if (ListIni.SectionCount() > 0) {
    ListIni.Clear();
    // Its memory given back too: the next read's threads take theirs anew,
    // each from its own heap, and would otherwise add to what the old
    // library's threads still hold.
    malloc_trim(0);
  }
  ListFile = fileName;
  const std::unique_ptr<TStartRead> pre = open_.Take(fileName);
  QList<QTreeWidgetItem *> nodes;
  bool taken = false;
  if (pre) {
    // The nodes go into the tree a run of artists at a time, as they are
    // made; the store is taken once the last is, as they are made from it.
    try {
      if (Tree) {
        TSuspendRedraw suspend(Tree);
        while (std::optional<QList<QTreeWidgetItem *>> run = pre->Runs().Next())
          Tree->addTopLevelItems(*run);
      }
      pre->Wait();
      ListIni.Swap(pre->Store());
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
    Prompts().MessageBox(OwnerWindow(), ListIni.Refused(), QApplication::applicationName(),
                         TPrompts::IconWarning);
  if (!Tree) {
    qDeleteAll(nodes);
    return;
  }
  TSuspendRedraw suspend(Tree);
  Tree->addTopLevelItems(nodes);
  open_.Opened();
}

void TListMgr::Changed(const std::vector<TTreePlace> &places) {
  try {
    ListIni.Save();
  } catch (...) {
    // The file stays as it was and so does the tree; the next change rebuilds it.
    open_.SaveFailed();
    throw;
  }
  if (!Tree)
    return;
  const TTreeState state = CaptureTreeState(Tree);
  TSuspendRedraw suspend(Tree);
  if (open_.State() == TLibraryOpen::TState::Stale || places.size() > kMovedNodesLimit ||
      !MoveTreeNodes(Tree, ListIni, places))
    FillTree();
  RestoreTreeState(Tree, ListIni, state);
  if (QTreeWidgetItem *current = Tree->currentItem())
    Tree->scrollToItem(current);
}

void TListMgr::SaveSong(QString FileName, QString Artist, QString Album, QString Title) {
  SaveSongs(Artist, {{FileName, Album, Title}});
}

void TListMgr::SaveSongs(const QString &Artist, const QList<aSongFile> &Songs, const QList<TMoreLines> &More) {
  TListStore &store = Opened();
  if (Songs.isEmpty())
    return;
  const QString artist = OneLine(Artist);
  QStringList keys;
  for (const aSongFile &song : Songs)
    keys << OneLine(song.FileName);
  const std::vector<TTreePlace> places = TreePlaces(store, keys);
  for (qsizetype i = 0; i < Songs.size(); ++i) {
    store.WriteString(keys[i], LineName::Artist, artist);
    store.WriteString(keys[i], LineName::Album, OneLine(Songs[i].Album));
    store.WriteString(keys[i], LineName::Title, OneLine(Songs[i].Title));
    if (i < More.size())
      for (const auto &[name, value] : More[i])
        store.WriteString(keys[i], name, OneLine(value));
  }
  Changed(places);
}

void TListMgr::DeleteSong(QString FileName) {
  TListStore &store = Opened();
  const std::vector<TTreePlace> places = TreePlaces(store, {FileName});
  store.EraseSection(FileName);
  Changed(places);
}

QStringList TListMgr::PathsWhere(const std::function<bool(const TListSection &)> &match, qsizetype perPart) {
  const std::vector<const TListSection *> &all = Opened().SectionList();
  const qsizetype n = qsizetype(all.size());
  const int parts = ParallelParts(n, perPart);
  std::vector<QStringList> found(static_cast<size_t>(parts));
  ParallelFor(parts, [&](int i) {
    for (qsizetype k = PartBegin(n, i, parts), e = PartBegin(n, i + 1, parts); k < e; ++k)
      if (!all[size_t(k)]->nextSame && match(*all[size_t(k)]))
        found[size_t(i)] << all[size_t(k)]->name;
  });
  QStringList keys;
  for (const QStringList &part : found)
    keys << part;
  return keys;
}

void TListMgr::DeleteWhere(const std::function<bool(const TListSection &)> &match) {
  TListStore &store = Opened();
  // Walking the names in store order and removing the section a name reaches
  // (the last of that name) while it matches comes to this: of each path, the
  // matching sections at the end of its chain go.
  const QStringList keys = PathsWhere(match, 20000);
  const std::vector<TTreePlace> places = TreePlaces(store, keys);
  for (const QString &key : keys)
    for (const TListSection *s = store.Find(key); s && match(*s); s = store.Find(key))
      store.EraseSection(key);
  Changed(places);
}

void TListMgr::DeleteAlbum(QString Artist, QString Album) {
  DeleteWhere([&](const TListSection &s) {
    return GroupArtist(s) == Artist && TListStore::ValueRef(&s, LineName::Album) == Album;
  });
}

void TListMgr::DeleteArtist(QString Artist) {
  DeleteWhere([&](const TListSection &s) { return GroupArtist(s) == Artist; });
}

QString TListMgr::GetArtists() const {
  if (Tree && open_.State() != TLibraryOpen::TState::Stale)
    return TreeArtistLines(Tree);
  return NameLines(ListIni, [](const TListSection &s) { return GroupArtist(s); });
}

QString TListMgr::GetAlbums(QString Artist) const {
  if (Tree && open_.State() != TLibraryOpen::TState::Stale)
    return TreeAlbumLines(Tree, Artist);
  return NameLines(ListIni, [&](const TListSection &s) {
    return GroupArtist(s) == Artist ? TListStore::Value(&s, LineName::Album) : QString();
  });
}

void TListMgr::FillTree() {
  if (open_.State() == TLibraryOpen::TState::Deferred) {
    FinishOpen(); // fills the tree from the store it takes
    return;
  }
  if (!Tree)
    return;
  TSuspendRedraw suspend(Tree);
  Tree->clear();
  Tree->addTopLevelItems(BuildTreeNodes(ListIni));
  open_.Opened();
}

void TListMgr::OpenAddDialog(const QString *artist, const QString *album) {
  Opened(); // the dialog's lists come from it
  auto dlg = std::make_unique<TfrmAddToList>(OwnerWindow());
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
  const TListStore &store = Opened();
  auto dlg = std::make_unique<TfrmEdit>(OwnerWindow());
  const QString artist = store.ReadString(FileName, LineName::Artist);
  dlg->SetArtistList(GetArtists());
  dlg->ComboArtists->setEditText(artist);
  dlg->SetAlbumList(GetAlbums(artist));
  dlg->ComboAlbums->setEditText(store.ReadString(FileName, LineName::Album));
  dlg->EditSong->setText(store.ReadString(FileName, LineName::Title));
  dlg->SetFileName(FileName);
  dlg->exec();
  if (dlg->Cancelled)
    return;
  // The record changes either way; the file only when asked, and its
  // failure is the file's, told by name.
  SaveSong(FileName, dlg->Artist, dlg->Album, dlg->Title);
  QString why;
  if (WriteTags && !WriteSongTags(FileName, OneLine(dlg->Title), OneLine(dlg->Artist), OneLine(dlg->Album), &why))
    Prompts().MessageBox(QApplication::activeWindow(),
                         QStringLiteral("The tags of %1 could not be written: %2. The library has the change.")
                             .arg(FileName, why),
                         QStringLiteral("Edit Song Title"), TPrompts::IconWarning);
}

bool TListMgr::BrowseForFolder(QString StartFolder, QString Prompt) {
  const QString start = StartFolder.isEmpty() ? AppPath : StartFolder;
  const QString chosen = Prompts().BrowseForFolder(OwnerWindow(), Prompt, start);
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

QString TListMgr::PickRipFolder(const QString &start) {
  if (!BrowseForFolder(start, "Select a folder to rip the tracks to..."))
    return QString();
  return FolderPath.endsWith('/') ? FolderPath : FolderPath + "/"; // the root is "/" already
}
