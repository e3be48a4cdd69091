#include "platform/base/SafeFile.h"

#include <QSaveFile>
#include <unistd.h>
#include <utility>

bool ReplaceFileAtomically(const QString &path, const QByteArray &bytes, QString *why) {
  bool given = false;
  return ReplaceFileAtomically(
      path, [&]() { return std::exchange(given, true) ? QByteArray() : bytes; }, why);
}

bool ReplaceFileAtomically(const QString &path, const std::function<QByteArray()> &nextPiece, QString *why) {
  QSaveFile f(path);
  // Unbuffered: QSaveFile loses an error of the final flush inside commit()
  // and would put a truncated file in place (a full disk).
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    if (why)
      *why = f.errorString();
    return false;
  }
  for (QByteArray bytes = nextPiece(); !bytes.isNull(); bytes = nextPiece())
    if (bytes.isEmpty())
      ::fdatasync(int(f.handle())); // a failure shows at the commit's own sync
    else if (f.write(bytes) != bytes.size()) {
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
