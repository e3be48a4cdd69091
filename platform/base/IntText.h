#pragma once
// Integer texts as the classic string-to-integer conversion reads them:
// decimal with an optional sign, or "$" and hexadecimal digits. Values must
// fit 32 bits; hexadecimal $80000000..$FFFFFFFF are the negative numbers.
#include <QStringView>

bool ParseInt32(QStringView text, qint32 &out);
