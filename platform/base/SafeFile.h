#pragma once
// Replacing a file the user owns: the new bytes go to a temporary file that
// takes the old one's place only once it is complete and on disk, so a crash,
// a kill or a full disk leaves the previous file whole.
#include <QByteArray>
#include <functional>
#include <QString>

// False, with the reason in why, when the file could not be replaced.
bool ReplaceFileAtomically(const QString &path, const QByteArray &bytes, QString *why = nullptr);
// The same with the new content made piece by piece as it is written:
// nextPiece gives the following piece, or a null one after the last. An
// empty piece tells of a pause in the making: what is written goes to disk
// meanwhile, so that less is left to wait for once the last piece comes.
bool ReplaceFileAtomically(const QString &path, const std::function<QByteArray()> &nextPiece,
                           QString *why = nullptr);
