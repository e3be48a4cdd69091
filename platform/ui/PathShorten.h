#pragma once
// Shortens a file path to fit a width: the leading folders give way to "..."
// one by one while the root and the file name stay ("/.../Music/intro.mp3").
#include <QFontMetrics>
#include <QString>

QString MinimizeName(const QString &path, const QFontMetrics &fm, int maxWidth);
