#include "platform/base/Collate.h"

#include <QCollator>
#include <QLocale>

namespace {

// One collator a thread: a collator opens itself on first use, and the
// library sorts on several threads at once.
const QCollator &NoCaseCollator() {
  thread_local const QCollator collator = [] {
    QLocale loc = QLocale::system();
    // QCollator compares code units under the C locale, which would put every
    // capital before every small letter.
    if (loc.language() == QLocale::C)
      loc = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator c(loc);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator;
}

} // namespace

int CollateCompareNoCase(const QString &a, const QString &b) {
  const int r = NoCaseCollator().compare(a, b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

QCollatorSortKey CollateKeyNoCase(const QString &s) { return NoCaseCollator().sortKey(s); }

int CollateCompare(const QString &a, const QString &b) {
  if (const int r = CollateCompareNoCase(a, b))
    return r;
  // Same name but for case (or for something the locale ignores): the first
  // differing character decides, small letter first.
  const qsizetype n = qMin(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const QChar ca = a[i], cb = b[i];
    if (ca == cb)
      continue;
    if (ca.isLower() && cb.isUpper())
      return -1;
    if (ca.isUpper() && cb.isLower())
      return 1;
    return ca.unicode() < cb.unicode() ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
