#pragma once
// Reading the title services' answers. They are outside input: anything may
// arrive. Each reader takes at most its cap of bytes, keeps at most the
// counts below, gives what it understood and never throws; an answer it does
// not understand gives nothing.
#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/desktop/DiscTitles.h"

namespace DiscTitles {

constexpr qint64 kMaxMusicBrainzBytes = 4 << 20;
constexpr qint64 kMaxCddbBytes = 256 << 10;
constexpr int kMaxReleases = 100;
constexpr int kMaxTracks = 99;
constexpr int kMaxTextChars = 1024; // a title or a name, cut there

// A MusicBrainz web service (v2, JSON) answer to a disc ID lookup: each
// release on which the disc appears. The disc is the medium that lists
// discId; where none does (an answer to the fuzzy lookup by table of
// contents), the first medium with `trackCount` tracks.
std::vector<TRelease> ParseMusicBrainz(const QByteArray &json, const QString &discId,
                                       int trackCount);

// One line of a CDDB "cddb query" answer.
struct TCddbMatch {
  QString category, discId, title;
  bool operator==(const TCddbMatch &) const = default;
};
// The matches of a "cddb query" answer (200 one, 210 and 211 a list ended by
// "."); none for 202 (no match) or anything else.
std::vector<TCddbMatch> ParseCddbQuery(const QByteArray &text);
// A "cddb read" answer (210, then the xmcd entry ended by "."): the disc's
// artist and title ("DTITLE=Artist / Title"), year and the first
// `trackCount` track titles; a track title "Artist / Title" names its own
// artist. Empty titles where the entry has none; no release for any other
// code.
std::vector<TRelease> ParseCddbRead(const QByteArray &text, int trackCount);

} // namespace DiscTitles
