#pragma once
// Colour texts: one of the 51 colour identifiers ("clBlack", "clBtnFace", ...;
// any letter case), or a number, decimal or "$" hexadecimal, in the order
// 00, blue, green, red ($00BBGGRR). A number with the top bit set
// ($800000nn) and the system identifiers name the desktop palette's colour
// for system colour index nn, so they follow the user's theme.
#include <QColor>
#include <QString>

// False when the text is neither an identifier nor a number.
bool TryStringToColor(const QString &text, QColor &out);
// The colour of text, or def when it reads as none.
QColor StringToColor(const QString &text, const QColor &def = Qt::black);
// A $00BBGGRR value as a colour.
QColor ColorFromBgr(unsigned bgr);

// The 32-bit colour value a text stands for ($00BBGGRR, $800000nn for system
// colours, $1FFFFFFF clNone, $20000000 clDefault); false as above.
bool TryStringToColorValue(const QString &text, qint32 &value);
// The colour a 32-bit colour value shows as.
QColor ColorFromValue(qint32 value);
