#pragma once
// "A file of that path exists": something is there and it is not a folder.
#include <QFileInfo>
#include <QString>

inline bool FileExists(const QString &path) {
  if (path.isEmpty())
    return false;
  const QFileInfo fi(path);
  return fi.exists() && !fi.isDir();
}
