// The title services' answers: whatever arrives, the readers keep within
// their caps, and every text they give can go into a file name and a tag as
// it is, with no control character.
#include <QRegularExpression>

#include "fuzz/targets/FuzzTargets.h"
#include "platform/desktop/DiscTitleReplies.h"

using namespace DiscTitles;

namespace {
void CheckText(const QString &s) {
  static const QRegularExpression controls("[\\x00-\\x1f\\x7f]");
  FuzzCheck(s.size() <= kMaxTextChars, "a text longer than a name");
  FuzzCheck(!s.contains(controls), "a control character in a text");
}

void CheckReleases(const std::vector<TRelease> &releases, size_t tracksAtMost) {
  FuzzCheck(releases.size() <= size_t(kMaxReleases), "more releases than the cap");
  for (const TRelease &r : releases) {
    for (const QString &s : {r.id, r.title, r.artist, r.date, r.country, r.label, r.format})
      CheckText(s);
    FuzzCheck(r.disc >= 1 && r.disc <= r.discs, "a disc number outside its release");
    FuzzCheck(r.tracks.size() <= tracksAtMost, "more tracks than the cap");
    FuzzCheck(!r.Caption().isEmpty(), "a release without a caption");
    for (const TTrackTitle &t : r.tracks)
      for (const QString &s : {t.title, t.artist, t.isrc, t.recordingId, t.trackId})
        CheckText(s);
  }
}
} // namespace

void FuzzMusicBrainzReply(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  CheckReleases(ParseMusicBrainz(bytes, "49HHV7Eb8UKF3aQiNmu1GR8vKTY-", 6), size_t(kMaxTracks));
}

void FuzzCddbReply(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const std::vector<TCddbMatch> matches = ParseCddbQuery(bytes);
  FuzzCheck(matches.size() <= size_t(kMaxReleases), "more matches than the cap");
  for (const TCddbMatch &m : matches) {
    FuzzCheck(!m.category.isEmpty() && !m.discId.isEmpty(), "a match naming no entry");
    CheckText(m.title);
  }
  const std::vector<TRelease> read = ParseCddbRead(bytes, 12);
  CheckReleases(read, 12);
  for (const TRelease &r : read)
    FuzzCheck(r.tracks.size() == 12, "an entry without a title slot for each track");
}
