#pragma once
// Makes the classic family names the program asks for ("MS Sans Serif",
// "Tahoma", "Verdana", "Terminal") resolve to installed fonts.
#include <QFont>

void RegisterFonts();
// A font of the given family with a classic "height" (negative: character
// height in pixels, as the form definitions give it).
QFont ClassicFont(const QString &family, int height);
// The font every form of ours is laid out for (its captions and control
// sizes): "MS Sans Serif", height -11.
QFont FormFont();
