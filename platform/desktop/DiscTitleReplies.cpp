#include "platform/desktop/DiscTitleReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace DiscTitles {
namespace {

// A text as the dialog and the tags may take it: control characters become
// spaces, surrounding blanks go, and it is cut to a name's length.
QString Clean(QString s) {
  static const QRegularExpression controls("[\\x00-\\x1f\\x7f]+");
  s.replace(controls, " ");
  return s.trimmed().left(kMaxTextChars);
}

QString Text(const QJsonObject &o, const char *key) { return Clean(o.value(key).toString()); }

// "artist-credit": the names with their join phrases, and the first artist's ID.
void Credit(const QJsonValue &credit, QString *name, QString *id) {
  QString joined;
  const QJsonArray parts = credit.toArray();
  for (qsizetype i = 0; i < parts.size() && i < 50; ++i) {
    const QJsonObject part = parts[i].toObject();
    joined += part.value("name").toString() + part.value("joinphrase").toString();
    if (id->isEmpty())
      *id = Text(part.value("artist").toObject(), "id");
  }
  *name = Clean(joined);
}

// The medium the disc is: the one listing discId, else the first of trackCount tracks.
qsizetype MediumOf(const QJsonArray &media, const QString &discId, int trackCount) {
  for (qsizetype m = 0; m < media.size(); ++m)
    for (const QJsonValue &disc : media[m].toObject().value("discs").toArray())
      if (!discId.isEmpty() && disc.toObject().value("id").toString() == discId)
        return m;
  for (qsizetype m = 0; m < media.size(); ++m) {
    const QJsonObject medium = media[m].toObject();
    if (medium.value("track-count").toInt() == trackCount ||
        medium.value("tracks").toArray().size() == trackCount)
      return m;
  }
  return -1;
}

std::optional<TRelease> Release(const QJsonObject &r, const QString &discId, int trackCount) {
  const QJsonArray media = r.value("media").toArray();
  const qsizetype m = MediumOf(media, discId, trackCount);
  if (m < 0)
    return std::nullopt;
  const QJsonObject medium = media[m].toObject();
  TRelease rel;
  rel.id = Text(r, "id");
  rel.title = Text(r, "title");
  rel.date = Text(r, "date");
  rel.country = Text(r, "country");
  rel.releaseGroupId = Text(r.value("release-group").toObject(), "id");
  Credit(r.value("artist-credit"), &rel.artist, &rel.artistId);
  const QJsonArray labels = r.value("label-info").toArray();
  if (!labels.isEmpty())
    rel.label = Text(labels[0].toObject().value("label").toObject(), "name");
  rel.format = Text(medium, "format");
  rel.disc = qBound(1, medium.value("position").toInt(int(m) + 1), 999);
  rel.discs = qBound(rel.disc, int(media.size()), 999);
  const QJsonArray tracks = medium.value("tracks").toArray();
  for (qsizetype i = 0; i < tracks.size() && i < kMaxTracks; ++i) {
    const QJsonObject t = tracks[i].toObject();
    const QJsonObject recording = t.value("recording").toObject();
    TTrackTitle title;
    title.title = Text(t, "title");
    if (title.title.isEmpty())
      title.title = Text(recording, "title");
    Credit(t.contains("artist-credit") ? t.value("artist-credit") : recording.value("artist-credit"),
           &title.artist, &title.artistId);
    if (title.artist.isEmpty())
      title.artist = rel.artist;
    title.trackId = Text(t, "id");
    title.recordingId = Text(recording, "id");
    const QJsonArray isrcs = recording.value("isrcs").toArray();
    if (!isrcs.isEmpty())
      title.isrc = Clean(isrcs[0].toString());
    rel.tracks.push_back(std::move(title));
  }
  return rel;
}

// The lines of an answer, without their CR; at most the cap's worth.
QStringList Lines(const QByteArray &text) {
  return QString::fromUtf8(text.left(kMaxCddbBytes)).remove('\r').split('\n');
}

// The three-digit code that opens an answer's first line; 0 for none.
int Code(const QString &line) {
  if (line.size() < 3 || (line.size() > 3 && line[3] != ' '))
    return 0;
  bool ok = false;
  const int code = line.left(3).toInt(&ok);
  return ok ? code : 0;
}

// "category discid Artist / Title"; none where the category or the ID is
// blank once cleaned (a control character is no name).
std::optional<TCddbMatch> Match(const QString &line) {
  const QStringList parts = line.split(' ');
  if (parts.size() < 2)
    return std::nullopt;
  TCddbMatch m{Clean(parts[0]), Clean(parts[1]), Clean(line.section(' ', 2))};
  if (m.category.isEmpty() || m.discId.isEmpty())
    return std::nullopt;
  return m;
}

// "Artist / Title", or only a title.
void SplitArtist(const QString &text, QString *artist, QString *title) {
  const qsizetype slash = text.indexOf(" / ");
  if (slash < 0) {
    *title = Clean(text);
    return;
  }
  *artist = Clean(text.left(slash));
  *title = Clean(text.mid(slash + 3));
}

} // namespace

std::vector<TRelease> ParseMusicBrainz(const QByteArray &json, const QString &discId,
                                       int trackCount) {
  std::vector<TRelease> out;
  if (json.size() > kMaxMusicBrainzBytes)
    return out;
  const QJsonArray releases = QJsonDocument::fromJson(json).object().value("releases").toArray();
  for (qsizetype i = 0; i < releases.size() && int(out.size()) < kMaxReleases; ++i)
    if (std::optional<TRelease> r = Release(releases[i].toObject(), discId, trackCount))
      out.push_back(std::move(*r));
  return out;
}

std::vector<TCddbMatch> ParseCddbQuery(const QByteArray &text) {
  std::vector<TCddbMatch> out;
  const QStringList lines = Lines(text);
  const int code = Code(lines.value(0));
  if (code == 200) {
    if (std::optional<TCddbMatch> m = Match(lines[0].mid(4)))
      out.push_back(*m);
  } else if (code == 210 || code == 211) {
    for (qsizetype i = 1; i < lines.size() && lines[i] != "." && int(out.size()) < kMaxReleases; ++i)
      if (std::optional<TCddbMatch> m = Match(lines[i]))
        out.push_back(*m);
  }
  return out;
}

std::vector<TRelease> ParseCddbRead(const QByteArray &text, int trackCount) {
  const QStringList lines = Lines(text);
  if (Code(lines.value(0)) != 210)
    return {};
  // A long value goes over several lines of the same key, to be joined.
  QString dtitle, year;
  std::vector<QString> titles(size_t(qBound(0, trackCount, kMaxTracks)));
  for (qsizetype i = 1; i < lines.size() && lines[i] != "."; ++i) {
    const QString &line = lines[i];
    const qsizetype eq = line.indexOf('=');
    if (line.startsWith('#') || eq < 0)
      continue;
    const QString key = line.left(eq), value = line.mid(eq + 1);
    if (key == "DTITLE") {
      if (dtitle.size() < kMaxTextChars)
        dtitle += value;
    } else if (key == "DYEAR") {
      year = Clean(value).left(4);
    } else if (key.startsWith("TTITLE")) {
      bool ok = false;
      const int n = key.mid(6).toInt(&ok);
      if (ok && n >= 0 && size_t(n) < titles.size() && titles[size_t(n)].size() < kMaxTextChars)
        titles[size_t(n)] += value;
    }
  }
  TRelease rel;
  SplitArtist(dtitle, &rel.artist, &rel.title);
  if (year.size() == 4 && year.toInt() > 0)
    rel.date = year;
  for (const QString &t : titles) {
    TTrackTitle track;
    SplitArtist(t, &track.artist, &track.title);
    if (track.artist.isEmpty())
      track.artist = rel.artist;
    rel.tracks.push_back(std::move(track));
  }
  return {rel};
}

QString TRelease::Caption() const {
  QStringList facts;
  for (const QString &f : {Year(), country, label, format})
    if (!f.isEmpty())
      facts << f;
  if (discs > 1)
    facts << QString("disc %1/%2").arg(disc).arg(discs);
  QString caption = title.isEmpty() ? QString("(no title)") : title;
  if (!artist.isEmpty())
    caption += QString::fromUtf8(" \u2014 ") + artist;
  if (!facts.isEmpty())
    caption += " (" + facts.join(", ") + ")";
  return caption;
}

} // namespace DiscTitles
