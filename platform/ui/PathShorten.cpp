#include "platform/ui/PathShorten.h"

#include <QStringList>

QString MinimizeName(const QString &path, const QFontMetrics &fm, int maxWidth) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0 || fm.horizontalAdvance(path) <= maxWidth)
    return path;
  const QString name = path.mid(slash + 1);
  const bool rooted = path.startsWith('/');
  // The folders between the root and the name.
  QStringList dirs = path.left(slash).split('/', Qt::SkipEmptyParts);
  const QString root = rooted ? "/" : QString();
  QString result = path;
  while (!dirs.isEmpty() && fm.horizontalAdvance(result) > maxWidth) {
    dirs.removeFirst();
    result = root + "..." + "/" + (dirs.isEmpty() ? QString() : dirs.join('/') + "/") + name;
  }
  return result;
}
