#pragma once
// Reading an output's tags back as other programs see them: TagLib, and
// ffprobe (ffmpeg's reader).
#include <QString>
#include <iosfwd>

#include "platform/Tags.h"

// TagLib's view: the file's main tag (for a WAV its "id3 " chunk).
TTags TagLibTags(const QString &path);
// TagLib's reading of a WAV's LIST/INFO chunk, ITRK included.
TTags WavInfoTags(const QString &path);
// ffprobe's view (format tags title, artist, album, track); Title "<no ffprobe>"
// when the tool is missing or refuses the file.
TTags FfprobeTags(const QString &path);

namespace SongTags {
void PrintTo(const TTags &t, std::ostream *os);
}
