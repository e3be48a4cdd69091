#pragma once
// Freedesktop desktop entries: how file managers and application menus learn
// that a program exists and which files it opens. Entries live in
// $XDG_DATA_HOME/applications (default ~/.local/share/applications).
//
// A value passes two escapings on its way into the file: the Exec line's
// argument quoting ("\"", "`", "$" and "\" get a backslash inside double
// quotes, "%" is doubled), then the string escaping every value gets ("\"
// itself doubled, line breaks as \n). A launcher undoes them in reverse.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "platform/base/DataFolder.h"

using TEntryKeys = QList<QPair<QString, QString>>;

// Every name file managers and players use for the kinds of file the
// program plays.
inline const QStringList WavMimeTypes{"audio/x-wav", "audio/wav", "audio/vnd.wave"};
inline const QStringList Mp3MimeTypes{"audio/mpeg", "audio/mp3"};
inline const QStringList FlacMimeTypes{"audio/flac", "audio/x-flac"};
// What the general decoder plays (platform/codec/FfmpegStream.h).
inline const QStringList GeneralMimeTypes{
    "audio/mp4",       "audio/x-m4a",   "audio/aac",         "audio/ogg",     "audio/opus",
    "audio/x-vorbis+ogg", "audio/x-wavpack", "audio/x-ape", "audio/x-musepack", "audio/x-aiff",
    "audio/x-ms-wma"};

// DataHome() + "/applications/".
QString ApplicationsFolder();

// The Exec value that starts exePath with one file: the path quoted, then %f.
QString ExecCommandLine(const QString &exePath);

// A value's string escaping, and its undoing (which leaves escapes it does
// not know, such as the Exec quoting's, as they are).
QString EscapeEntryValue(const QString &value);
QString UnescapeEntryValue(const QString &raw);

// A key of the [Desktop Entry] group of the file, unescaped; empty when the
// file, the group or the key is missing.
QString ReadEntryValue(const QString &file, const QString &key);

// Writes the entry file in one piece: the [Desktop Entry] group with the keys
// in the given order, values escaped; its folder is made as needed. False,
// with the reason in why, when it cannot be written.
bool WriteEntryFile(const QString &file, const TEntryKeys &keys, QString *why = nullptr);

// The program's reverse-DNS identifier: the name of its launcher entry, the
// application id a Wayland compositor matches to it, and its AppStream id.
inline constexpr char ProgramId[] = "io.github.korvane.Korvane";

// The program's own, visible entry (its launcher): Name=title, Exec the
// command line of exePath, Icon the icon file beside the program.
TEntryKeys ProgramEntry(const QString &exePath, const QString &title);
QString ProgramEntryFile(); // ApplicationsFolder() + ProgramId + ".desktop"
// Writes the program's entry for the user (ProgramEntryFile()), and removes
// the one an earlier version wrote for the same program under its short name,
// korvane.desktop, so the menu lists the program once. False, with the reason
// in why, when the entry cannot be written.
bool WriteProgramEntry(const QString &exePath, const QString &title, QString *why = nullptr);
// The icon beside the program file.
QString ProgramIconFile(const QString &exePath);

// Tells the desktop that the entries of folder changed (its MIME cache), when
// the tool for it is installed. Its failure is not an error: menus and file
// managers also rescan on their own.
void RefreshDesktopDatabase(const QString &folder);
