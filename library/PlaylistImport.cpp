// The library manager's import: the job's window, its event loop, and the
// one change that adds what the job read.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QEventLoop>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "library/ImportJob.h"
#include "platform/ui/Prompts.h"
#include "library/ImportProgress.h"
#include "library/Playlist.h"
#include "library/SuspendRedraw.h"
#include "platform/base/Parallel.h"
#include "settings/Regdata.h"

namespace {
// How often the window shows the job's progress.
constexpr int kProgressMs = 100;
// Songs put into their places one by one cost about this many times what
// each song of a tree built anew does.
constexpr qsizetype kRebuildShare = 8;
} // namespace

TfrmImport *TListMgr::ImportWindow() const { return importWindow_; }

QString TListMgr::ImportStartFolder() const {
  const QString last = Reg ? Reg->ReadString("Settings", "ImportFolder", QString()) : QString();
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  for (const QString &folder : {last, music})
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
      return folder;
  return QDir::homePath();
}

void TListMgr::ImportFolder() {
  if (!BrowseForFolder(ImportStartFolder(), "Import Folder"))
    return;
  if (Reg)
    Reg->WriteString("Settings", "ImportFolder", FolderPath);
  ImportPaths({FolderPath});
}

void TListMgr::ImportPaths(const QStringList &paths) {
  if (paths.isEmpty())
    return;
  if (importing_) {
    // A drop or a hand-over while the window is up: after this import.
    pendingImports_ << paths;
    return;
  }
  importing_ = true;
  try {
    for (QStringList next = paths; !next.isEmpty(); next = std::exchange(pendingImports_, {}))
      RunImport(next);
  } catch (...) {
    importing_ = false;
    pendingImports_.clear();
    throw;
  }
  importing_ = false;
}

void TListMgr::RunImport(const QStringList &paths) {
  Opened(); // the job asks it which songs it holds
  if (!importWindow_) {
    importWindow_ = new TfrmImport(Tree ? Tree->window() : QApplication::activeWindow());
    if (QWidget *owner = importWindow_->parentWidget())
      importWindow_->move(owner->geometry().center() - importWindow_->rect().center());
  }
  TfrmImport *w = importWindow_;
  w->Begin();
  w->show();
  w->raise();

  TImportJob job(paths, [this](const QString &key) { return ListIni.SectionExists(key); }, ListIni.SectionNames());
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(kProgressMs);
  const auto show = [&] {
    const TImportJob::TProgress p = job.Progress();
    if (importWindow_)
      importWindow_->ShowProgress(p.walking, p.done, p.total, p.folder);
    if (job.Finished())
      loop.quit();
  };
  QObject::connect(&tick, &QTimer::timeout, &loop, show);
  w->OnCancel = [&job] { job.Cancel(); };
  job.OnFinished = [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); };
  tick.start();
  job.Start();
  // The library as it is, written while the job reads: only its new songs are
  // left to write at the end.
  TListStore::TEarlySave save(ListIni);
  // Ends with the job, or when the program quits (every loop ends then):
  // what was read by then is kept, as on Cancel.
  if (!job.Finished())
    loop.exec();
  tick.stop();
  if (!job.Finished())
    job.Cancel();
  job.Wait();
  if (importWindow_)
    importWindow_->OnCancel = nullptr;

  AddImported(job.Added, save);
  if (!importWindow_)
    return;
  importWindow_->ShowProgress(false, job.Progress().done, job.Progress().total, QString());
  for (const TImportFailure &f : job.Unreadable)
    importWindow_->AddLine(QStringLiteral("Unreadable: %1 (%2)").arg(LoggedPath(f.Path), f.Reason));
  QStringList why;
  for (const auto &[reason, n] : job.SkippedBy)
    why << QStringLiteral("%1 %2").arg(n).arg(reason);
  importWindow_->Finish(QStringLiteral("%1%2 added, %3 skipped%4, %5 unreadable")
                            .arg(job.Cancelled() ? QStringLiteral("Cancelled: ") : QString())
                            .arg(job.Added.size())
                            .arg(job.Skipped)
                            .arg(why.isEmpty() ? QString() : " (" + why.join(", ") + ")")
                            .arg(job.Unreadable.size()));
}

QString TListMgr::LoggedPath(QString path) {
  // A NUL (from a message or a URL) shown as one: the memo would end the line there.
  path.replace(QChar(0), QStringLiteral("\\0"));
  // The memo lays out a line of tens of thousands of characters for seconds:
  // a path that long (a message's, say) is shown by its two ends.
  constexpr qsizetype kEnd = 160;
  if (path.size() > 2 * kEnd + 40)
    path = path.left(kEnd) + QStringLiteral("\u2026(%1 characters)\u2026").arg(path.size() - 2 * kEnd) +
           path.right(kEnd);
  return path;
}

void TListMgr::AddImported(const std::vector<TImportedSong> &songs, TListStore::TEarlySave &save) {
  if (songs.empty())
    return;
  QStringList keys;
  keys.reserve(qsizetype(songs.size()));
  for (const TImportedSong &s : songs)
    keys << s.FileName;
  const std::vector<TTreePlace> places = TreePlaces(ListIni, keys);
  // New paths only are appended; a path the library held would be changed.
  if (std::any_of(places.begin(), places.end(), [](const TTreePlace &p) { return p.existed; }))
    save.Stop();
  QSet<QString> artists;
  for (const TImportedSong &s : songs) {
    ListIni.WriteStrings(s.FileName, {{LineName::Artist, s.Artist}, {LineName::Album, s.Album}, {LineName::Title, s.Title}});
    for (const auto &[name, value] : MoreLines(s))
      ListIni.WriteString(s.FileName, name, value);
    artists.insert(s.AlbumArtist.isEmpty() ? s.Artist : s.AlbumArtist);
  }
  // The rest of the file is written on another core while the tree takes the
  // new songs: both only read the store. Its failure reaches the caller once
  // the tree shows the store.
  TBackground<void> saved([&save] { save.Finish(); });
  if (Tree) {
    TSuspendRedraw suspend(Tree);
    // In place, what the user expanded staying so, unless the songs are so
    // many beside the library that building it anew is the quicker way.
    const bool few = qsizetype(places.size()) * kRebuildShare < ListIni.SectionCount();
    if (open_.State() == TLibraryOpen::TState::Stale || !few || !MoveTreeNodes(Tree, ListIni, places))
      FillTree();
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
      if (QTreeWidgetItem *artist = Tree->topLevelItem(i); artists.contains(artist->text(0)))
        artist->setExpanded(true);
  }
  try {
    saved.Get();
  } catch (const std::exception &e) {
    KeepUnsaved(QString::fromUtf8(e.what()));
  }
}

void TListMgr::KeepUnsaved(QString why) {
  // A full disk or a read-only folder is no reason to lose an import: the
  // file stays as it was, the songs stay in the library until the program
  // ends, and the user may make room and save again.
  while (Prompts().MessageBox(OwnerWindow(),
                              why + "\r\n\r\nThe imported songs are kept until Korvane closes. "
                                    "Make room or allow writing, then press OK to save them; "
                                    "Cancel leaves the file as it was.",
                              "Library Not Saved", TPrompts::IconWarning,
                              TPrompts::ButOkCancel) == TPrompts::AnsOk) {
    try {
      ListIni.Save();
      return;
    } catch (const std::exception &e) {
      why = QString::fromUtf8(e.what());
    }
  }
}
