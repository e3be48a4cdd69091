// The library manager's upkeep: the records of files that are gone.
#include <QApplication>
#include <cerrno>
#include <sys/stat.h>

#include "library/Playlist.h"
#include "platform/base/NativePath.h"
#include "platform/ui/Prompts.h"

namespace {

// Nothing is at the path any more (a link to nothing counts). A file that is
// there but cannot be read, or a folder, is not gone: its record may be the
// user's doing, and removing it cannot be undone.
bool Gone(const QString &path) {
  struct stat st {};
  return ::stat(NativePath(path).constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

QString Songs(qsizetype n) { return n == 1 ? QStringLiteral("the one song") : QStringLiteral("the %1 songs").arg(n); }

} // namespace

QString TListMgr::RemoveMissingQuestion(qsizetype n) {
  return QStringLiteral("Remove %1 whose files are missing from the library? The other songs stay as they are.")
      .arg(Songs(n));
}

void TListMgr::RemoveMissingSongs() {
  TListStore &store = Opened();
  // Asked on several cores: a million files are a million stats.
  const QStringList keys = PathsWhere([](const TListSection &s) { return Gone(s.name); }, 2000);
  QWidget *owner = QApplication::activeWindow();
  if (keys.isEmpty()) {
    Prompts().MessageBox(owner, QStringLiteral("Every song's file is there: there is nothing to remove."),
                         QStringLiteral("Remove Missing Songs"), TPrompts::IconInformation);
    return;
  }
  if (Prompts().MessageBox(owner, RemoveMissingQuestion(keys.size()), QStringLiteral("Remove Missing Songs"),
                           TPrompts::IconQuestion, TPrompts::ButYesNo) != TPrompts::AnsYes)
    return;
  const std::vector<TTreePlace> places = TreePlaces(store, keys);
  for (const QString &key : keys)
    while (store.SectionExists(key))
      store.EraseSection(key);
  Changed(places);
}
