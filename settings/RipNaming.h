#pragma once
// How a ripped track's file is named when the disc's titles are known: a
// template of folders and a file name with tokens,
//   %artist% %albumartist% %album% %title% %track% (two digits) %disc%
//   %discs% %year% %discid%
// each "/" of the template a folder below the rip folder. What the tokens
// give is made fit for a file name on any system the files may be copied
// to: the characters no file name may hold become "_", so does a "/" of a
// title, a name's leading dots go (no hidden files), and each name is cut to
// 255 bytes of UTF-8, the last keeping its extension.
#include <QString>

inline constexpr const char *DefaultRipNaming = "%albumartist%/%album%/%track% - %title%";

struct TRipNameFields {
  QString artist, albumArtist, album, title, year, discId;
  int track = 0, disc = 1, discs = 1;
};

// The track's path below the rip folder, ext (".flac") ending it. A release
// of several discs whose template names no %disc% gets "%disc%-" before its
// %track%, so the discs' tracks do not take each other's names.
QString RipFileName(const QString &naming, const TRipNameFields &fields, const QString &ext);
// One name made fit as above: a folder's, or a file's with its extension.
QString FitFileName(const QString &name, const QString &ext = {});
