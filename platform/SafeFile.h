#pragma once
// Replacing a file the user owns: the new bytes go to a temporary file that
// takes the old one's place only once it is complete and on disk, so a crash,
// a kill or a full disk leaves the previous file whole.
#include <QByteArray>
#include <QList>
#include <QString>

// False, with the reason in why, when the file could not be replaced.
bool ReplaceFileAtomically(const QString &path, const QByteArray &bytes, QString *why = nullptr);
// The same with the new content given as consecutive pieces, never joined in memory.
bool ReplaceFileAtomically(const QString &path, const QList<QByteArray> &pieces, QString *why = nullptr);
