#pragma once
// Writing a song's edited names into the song file's own tags.
#include <QString>

// Sets the title, artist and album in the file's tags (whatever its format,
// told by its content), leaving every other field as it is. Atomic: a copy
// beside the file takes the tags, then the file's name, so a failure at any
// step leaves the file exactly as it was. A file without write permission is
// not written, whoever runs the program. False with the reason in *why.
bool WriteSongTags(const QString &path, const QString &title, const QString &artist, const QString &album,
                   QString *why);
