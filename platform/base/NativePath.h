#pragma once
// File names are bytes, and not every name is UTF-8 text: one made under
// another encoding, or unpacked from an old archive. Qt turns each byte that
// is no part of UTF-8 into U+FFFD, after which the file cannot be found.
// These keep such a byte as the lone surrogate U+DC80..U+DCFF (0xDC00 + the
// byte), which no UTF-8 text decodes to, and give the same byte back, so a
// name read from the command line, the hand-over socket or the bus opens the
// very file it named. Every other name reads as the text it is.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

QString PathFromNative(const QByteArray &bytes);
QByteArray NativePath(const QString &path);

// Qt's QFileInfo goes through the system's form of a name for some of its
// answers (absoluteFilePath() of a relative path, path()); these keep it.
// The path made absolute against the current folder, and cleaned.
QString AbsolutePath(const QString &path);
// The folder a path is in: all before its last "/", "/" for a file in the
// root, "." for a bare name.
QString FolderOf(const QString &path);

// The program's arguments as the system gave them, each kept whole; the
// program's own path first.
QStringList NativeArguments();

// Opens file by path's exact bytes: ReadOnly, or WriteOnly, which creates
// the file (mode 0666 less the umask) or truncates it. False, with the
// system's reason in why, when it cannot be opened.
bool OpenNative(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *why = nullptr);
