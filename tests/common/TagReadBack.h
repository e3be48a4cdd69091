#pragma once
// Reading an output's tags back as other programs see them: TagLib, and
// ffprobe (ffmpeg's reader).
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>
#include <iosfwd>

#include "platform/tags/Tags.h"

// TagLib's view: the file's main tag (for a WAV its "id3 " chunk).
TTags TagLibTags(const QString &path);
// TagLib's reading of a WAV's LIST/INFO chunk, ITRK included.
TTags WavInfoTags(const QString &path);
// ffprobe's view (format tags title, artist, album, track); Title "<no ffprobe>"
// when the tool is missing or refuses the file.
TTags FfprobeTags(const QString &path);
// The same for many files at once, in their order.
std::vector<TTags> FfprobeTags(const QStringList &paths);

// Expects each file's tags as TagLib, ffprobe and (for a WAV) TagLib's INFO
// reading see them.
void ExpectTagsReadBack(const std::vector<std::pair<QString, TTags>> &files);

namespace SongTags {
void PrintTo(const TTags &t, std::ostream *os);
}
