#pragma once
// What the library file's reader, writer and lookups share.
#include <QString>
#include <stdexcept>

namespace ListStoreText {

// Line names compare ignoring case.
inline bool SameName(const QString &a, const QString &b) {
  // Asked for every line of every record: the length and plain ASCII letters
  // decide without the general comparison. Names equal but for case have
  // the same length, as case is folded a code unit at a time.
  const qsizetype n = a.size();
  if (n != b.size())
    return false;
  const char16_t *p = reinterpret_cast<const char16_t *>(a.constData());
  const char16_t *q = reinterpret_cast<const char16_t *>(b.constData());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = p[i], y = q[i];
    if (x >= 0x80 || y >= 0x80)
      return a.compare(b, Qt::CaseInsensitive) == 0;
    if (x >= u'A' && x <= u'Z')
      x += 0x20;
    if (y >= u'A' && y <= u'Z')
      y += 0x20;
    if (x != y)
      return false;
  }
  return true;
}

[[noreturn]] inline void Fail(const QString &what, const QString &path, const QString &why) {
  throw std::runtime_error(QString("%1 %2: %3").arg(what, path, why).toStdString());
}

} // namespace ListStoreText
