#include "platform/base/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

#include "platform/base/NativePath.h"
#include "platform/base/SafeFile.h"

namespace {
TFolderWritable &WritableOverride() {
  static TFolderWritable check;
  return check;
}

bool UserMayWrite(const QString &folder) {
  return ::access(NativePath(folder).constData(), W_OK | X_OK) == 0;
}

// The files a user keeps, relative to the data folder, that a program folder
// may bring along.
const char *const kKeptFiles[] = {"deflist.dat", "Skins/skindata.dat"};
} // namespace

QString DataHome() {
  const QString env = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
  // A relative value is invalid by the base-directory rules and is ignored.
  if (!env.isEmpty() && QDir::isAbsolutePath(env))
    return QDir::cleanPath(env);
  return QDir::homePath() + "/.local/share";
}

QString ProgramFolder() {
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path() + "/";
}

void SetFolderWritable(TFolderWritable check) { WritableOverride() = std::move(check); }

TProgramFolders ProgramFoldersFor(const QString &program) {
  const TFolderWritable &check = WritableOverride();
  const bool writable = check ? check(program) : UserMayWrite(program);
  return {program, writable ? program : DataHome() + "/korvane/"};
}

bool FillDataFolder(const TProgramFolders &folders, QString *why) {
  if (!folders.PerUser())
    return true;
  for (const char *rel : kKeptFiles) {
    const QString to = folders.Data + rel;
    const QString folder = QFileInfo(to).path();
    if (!QDir().mkpath(folder)) {
      *why = "Korvane cannot create its data folder " + folder + ".";
      return false;
    }
    const QString from = folders.Program + rel;
    if (QFileInfo::exists(to) || !QFileInfo(from).isFile())
      continue;
    QFile source(from);
    QString reason;
    const bool copied = source.open(QIODevice::ReadOnly) &&
                        ReplaceFileAtomically(to, source.readAll(), &reason, {.keepExisting = true});
    // A start beside this one may have made it first: theirs is as good.
    if (!copied && !QFileInfo::exists(to)) {
      *why = "Korvane cannot copy " + from + " to " + to + ": " +
             (reason.isEmpty() ? source.errorString() : reason) + ".";
      return false;
    }
  }
  return true;
}
