#pragma once
// What several targets share: a private scratch folder for the files the
// readers take by path.
#include <QByteArray>
#include <QString>

// A folder of this process, made once: in memory (/dev/shm) where there is one.
QString FuzzScratchDir();
// Writes bytes to a file of the scratch folder and returns its path.
QString FuzzScratchFile(const QString &name, const QByteArray &bytes);
