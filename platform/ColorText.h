#pragma once
// Colour texts: an identifier such as "clBlack", or a number, decimal or "$"
// hexadecimal, in the order 00, blue, green, red ($00BBGGRR).
#include <QColor>
#include <QString>

// False when the text is neither an identifier nor a number.
bool TryStringToColor(const QString &text, QColor &out);
// The colour of text, or def when it reads as none.
QColor StringToColor(const QString &text, const QColor &def = Qt::black);
// A $00BBGGRR value as a colour.
QColor ColorFromBgr(unsigned bgr);
