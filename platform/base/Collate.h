#pragma once
// The order in which the library shows and lists names: the user's locale
// word order. A locale of "C" or "POSIX" (no preference given) orders as
// English would rather than by code units.
#include <QCollatorSortKey>
#include <QString>

// Case-insensitive first; names equal but for case put lower case first, so
// the order is total and stable ("glasshouse" < "Glasshouse" < "GLASSHOUSE").
int CollateCompare(const QString &a, const QString &b);
// The locale order ignoring case; 0 means the same name in another case.
int CollateCompareNoCase(const QString &a, const QString &b);
// A key whose order (QCollatorSortKey::compare) is CollateCompareNoCase's:
// sorting many names, each key is made once and compares cheaply. Every
// function here may be called from several threads at once.
QCollatorSortKey CollateKeyNoCase(const QString &s);
inline bool CollateLess(const QString &a, const QString &b) { return CollateCompare(a, b) < 0; }
