#pragma once
// "A file of that path exists": something is there and it is not a folder.
// "Two paths name one file": the same file on the same device, however it is
// reached (a second spelling, a symbolic or a hard link).
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <sys/stat.h>

inline bool FileExists(const QString &path) {
  if (path.isEmpty())
    return false;
  const QFileInfo fi(path);
  return fi.exists() && !fi.isDir();
}

inline bool SameFile(const QString &a, const QString &b) {
  struct stat sa {}, sb {};
  return stat(QFile::encodeName(a).constData(), &sa) == 0 &&
         stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}
