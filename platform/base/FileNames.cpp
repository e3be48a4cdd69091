#include "platform/base/FileNames.h"

QString ChangeFileExt(const QString &path, const QString &ext) {
  const qsizetype slash = path.lastIndexOf('/');
  const qsizetype dot = path.lastIndexOf('.');
  return (dot > slash ? path.left(dot) : path) + ext;
}
