#pragma once
// The identifiers the title services know a disc by, made from our own table
// of contents, so a disc image and a drive's disc give the same ones.
//
// MusicBrainz counts an Enhanced CD (audio, then a data session) by its audio
// session alone: its lead-out is where the data track starts less the 11400
// sectors of the gap between the sessions. CDDB counts every track.
#include <QString>

#include "platform/cd/CdToc.h"

namespace DiscIds {

// The 28-character MusicBrainz disc ID; empty for a table without audio.
QString MusicBrainz(const CdAudio::TToc &toc);
// The same table as MusicBrainz's fuzzy lookup takes it: "first last lead-out
// offset...", offsets counting the 150 sectors of lead-in, "+"-separated for
// a URL; empty where MusicBrainz() is.
QString MusicBrainzToc(const CdAudio::TToc &toc);
// The arguments of CDDB's "cddb query": the disc ID in eight hex digits, the
// track count, each track's offset in sectors (lead-in counted) and the
// disc's length in seconds, space-separated; empty for a table with no
// audio or out of order.
QString CddbQuery(const CdAudio::TToc &toc);
// The eight hex digits of the CDDB disc ID alone.
QString CddbId(const CdAudio::TToc &toc);

} // namespace DiscIds
