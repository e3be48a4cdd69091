#pragma once
// What the title services say of a disc: one release of it, with the titles
// of its tracks. MusicBrainz gives its identifiers too; CDDB and CD-Text give
// texts only.
#include <QString>
#include <vector>

namespace DiscTitles {

struct TTrackTitle {
  QString title, artist;
  QString artistId, recordingId, trackId; // MusicBrainz: the first credited artist, the recording, the release's track
  QString isrc;
  bool operator==(const TTrackTitle &) const = default;
};

struct TRelease {
  QString id;             // the MusicBrainz release; empty from CDDB and CD-Text
  QString releaseGroupId, artistId;
  QString title, artist;  // of the release: the album and the album artist
  QString date;           // "YYYY", "YYYY-MM" or "YYYY-MM-DD" as the service has it
  QString country, label, format;
  int disc = 1, discs = 1; // which medium of the release the disc is, of how many
  // One per audio track of the disc, in disc order; fewer where the service
  // lists fewer.
  std::vector<TTrackTitle> tracks;

  QString Year() const { return date.left(4); }
  // "Title — Artist (year, country, label, format, disc n/N)", leaving out
  // what is not known and the disc where the release has one.
  QString Caption() const;
  bool operator==(const TRelease &) const = default;
};

} // namespace DiscTitles
