#include "platform/SafeFile.h"

#include <QSaveFile>

bool ReplaceFileAtomically(const QString &path, const QByteArray &bytes, QString *why) {
  return ReplaceFileAtomically(path, QList<QByteArray>{bytes}, why);
}

bool ReplaceFileAtomically(const QString &path, const QList<QByteArray> &pieces, QString *why) {
  QSaveFile f(path);
  // Unbuffered: QSaveFile loses an error of the final flush inside commit()
  // and would put a truncated file in place (a full disk).
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    if (why)
      *why = f.errorString();
    return false;
  }
  for (const QByteArray &bytes : pieces)
    if (f.write(bytes) != bytes.size()) {
      if (why)
        *why = f.errorString();
      f.cancelWriting();
      return false;
    }
  if (!f.commit()) {
    if (why)
      *why = f.errorString();
    return false;
  }
  return true;
}
