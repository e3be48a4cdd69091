#include "platform/base/IntText.h"

namespace {

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9')
    return u - '0';
  if (u >= 'a' && u <= 'f')
    return u - 'a' + 10;
  if (u >= 'A' && u <= 'F')
    return u - 'A' + 10;
  return -1;
}

} // namespace

bool ParseInt32(QStringView t, qint32 &out) {
  if (t.startsWith(u'$')) {
    if (t.size() < 2)
      return false;
    quint64 v = 0;
    for (QChar c : t.mid(1)) {
      const int d = HexDigit(c);
      if (d < 0)
        return false;
      v = v * 16 + quint64(d);
      if (v > 0xFFFFFFFFull)
        return false;
    }
    out = qint32(quint32(v));
    return true;
  }
  qsizetype i = 0;
  const bool negative = t.startsWith(u'-');
  if (negative || t.startsWith(u'+'))
    i = 1;
  if (i >= t.size())
    return false;
  qint64 v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < u'0' || t[i] > u'9')
      return false;
    v = v * 10 + (t[i].unicode() - u'0');
    if (v > 0x80000000ll)
      return false;
  }
  if (negative)
    v = -v;
  if (v > 0x7FFFFFFFll)
    return false;
  out = qint32(v);
  return true;
}
