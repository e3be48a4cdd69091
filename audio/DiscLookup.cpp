#include "audio/DiscLookup.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>

#include "platform/cd/DiscIds.h"
#include "platform/desktop/DiscTitleReplies.h"
#include "platform/desktop/HttpFetch.h"
#include "platform/desktop/RequestPacer.h"
#include "platform/base/SafeFile.h"
#include "platform/base/WholeFile.h"

using namespace DiscTitles;

namespace {
const char *const kMusicBrainz = "https://musicbrainz.org/";
const char *const kCddb = "https://gnudb.gnudb.org/~cddb/cddb.cgi";
const char *const kCoverArt = "https://coverartarchive.org/";
constexpr qint64 kMaxCoverBytes = 16 << 20;

QString Env(const char *name, const char *fallback) {
  const QString v = qEnvironmentVariable(name);
  return v.isEmpty() ? QString(fallback) : v;
}

QString WithSlash(QString s) { return s.endsWith('/') ? s : s + '/'; }

QByteArray ReadCapped(const QString &path, qint64 cap) { return ReadWholeFile(path, cap).bytes; }

// Keeping a copy is a convenience: a folder without rights only means the
// disc is asked again next time.
void Keep(const QString &folder, const QString &name, const QByteArray &bytes) {
  if (QDir().mkpath(folder))
    ReplaceFileAtomically(QDir(folder).filePath(name), bytes);
}

int AudioTracks(const CdAudio::TToc &toc) {
  int n = 0;
  for (const CdAudio::TTocTrack &t : toc.tracks)
    n += t.audio;
  return n;
}

TRequestPacer &ProgramPacer() {
  static TRequestPacer pacer(1000);
  return pacer;
}

// What a failed request tells the log; empty for a plain "not found".
QString Problem(const char *service, const THttpResult &r, int timeoutMs) {
  switch (r.status) {
  case THttpResult::TimedOut:
    return QString("%1: no answer within %2 s").arg(service).arg(qMax(1, (timeoutMs + 999) / 1000));
  case THttpResult::TooLarge:
    return QString("%1: the answer is too large to be one").arg(service);
  case THttpResult::Failed:
    return QString("%1: %2").arg(service, r.error);
  case THttpResult::Ok:
  case THttpResult::NotFound:
  case THttpResult::Stopped:
    break;
  }
  return {};
}

// One GET that a busy server (503) is asked again after a wait.
THttpResult Fetch(const QUrl &url, qint64 cap, const TTitleServices &s, TRequestPacer *pacer) {
  THttpResult r;
  for (int attempt = 0;; ++attempt) {
    if (pacer && !pacer->BeforeRequest(s.cancelled)) {
      r.status = THttpResult::Stopped;
      return r;
    }
    r = HttpGet(url, s.timeoutMs, cap, s.cancelled, s.userAgent);
    if (r.httpStatus != 503 || attempt >= s.busyRetries)
      return r;
    TRequestPacer own(0);
    if (!(pacer ? pacer : &own)->Wait(s.busyWaitMs, s.cancelled)) {
      r.status = THttpResult::Stopped;
      return r;
    }
  }
}

// Takes the answer's outcome into the lookup; true when nothing more is to be
// asked of the service (cancelled, or no connection to it).
bool Note(TTitleLookup &out, const char *service, const THttpResult &r, int timeoutMs) {
  if (r.status == THttpResult::Stopped) {
    out.cancelled = true;
    return true;
  }
  if (r.noConnection) {
    out.problems << QString("%1: could not be reached (%2)").arg(service, r.error);
    return true;
  }
  const QString p = Problem(service, r, timeoutMs);
  if (!p.isEmpty())
    out.problems << p;
  return false;
}

void AskMusicBrainz(TTitleLookup &out, const CdAudio::TToc &toc, const TTitleServices &s) {
  const QString folder = QDir(s.cacheFolder).filePath("MusicBrainz");
  const QString file = out.discId + ".json";
  const int tracks = AudioTracks(toc);
  out.releases = ParseMusicBrainz(ReadCapped(QDir(folder).filePath(file), kMaxMusicBrainzBytes),
                                  out.discId, tracks);
  if (!out.releases.empty()) {
    out.fromCache = true;
    return;
  }
  QUrl url(WithSlash(s.musicBrainzUrl) + "ws/2/discid/" + out.discId);
  QUrlQuery q;
  q.addQueryItem("inc", "artist-credits+labels+recordings+release-groups+isrcs");
  q.addQueryItem("toc", DiscIds::MusicBrainzToc(toc));
  q.addQueryItem("cdstubs", "no");
  q.addQueryItem("fmt", "json");
  url.setQuery(q);
  const THttpResult r = Fetch(url, kMaxMusicBrainzBytes, s, s.pacer ? s.pacer : &ProgramPacer());
  if (Note(out, "MusicBrainz", r, s.timeoutMs) || r.status != THttpResult::Ok)
    return;
  out.releases = ParseMusicBrainz(r.body, out.discId, tracks);
  if (out.releases.empty())
    out.problems << "MusicBrainz: the answer names no release of this disc";
  else
    Keep(folder, file, r.body);
}

QUrl CddbUrl(const TTitleServices &s, const QString &command) {
  QUrl url(s.cddbUrl);
  QUrlQuery q;
  q.addQueryItem("cmd", QString(command).replace(' ', '+'));
  q.addQueryItem("hello", QString("korvane+localhost+Korvane+") + KORVANE_VERSION);
  q.addQueryItem("proto", "6");
  url.setQuery(q);
  return url;
}

void AskCddb(TTitleLookup &out, const CdAudio::TToc &toc, const TTitleServices &s) {
  const QString query = DiscIds::CddbQuery(toc);
  if (query.isEmpty())
    return;
  const QString folder = QDir(s.cacheFolder).filePath("CDDB");
  const QString file = DiscIds::CddbId(toc) + ".txt";
  const int tracks = int(toc.tracks.size());
  out.releases = ParseCddbRead(ReadCapped(QDir(folder).filePath(file), kMaxCddbBytes), tracks);
  if (!out.releases.empty()) {
    out.fromCache = true;
    return;
  }
  THttpResult r = Fetch(CddbUrl(s, "cddb query " + query), kMaxCddbBytes, s, nullptr);
  if (Note(out, "CDDB", r, s.timeoutMs) || r.status != THttpResult::Ok)
    return;
  const std::vector<TCddbMatch> matches = ParseCddbQuery(r.body);
  if (matches.empty())
    return;
  r = Fetch(CddbUrl(s, "cddb read " + matches[0].category + " " + matches[0].discId), kMaxCddbBytes,
            s, nullptr);
  if (Note(out, "CDDB", r, s.timeoutMs) || r.status != THttpResult::Ok)
    return;
  out.releases = ParseCddbRead(r.body, tracks);
  if (!out.releases.empty())
    Keep(folder, file, r.body);
}

// Data tracks take no title: the releases hold the audio tracks' alone.
void DropDataTracks(TTitleLookup &out, const CdAudio::TToc &toc) {
  for (TRelease &rel : out.releases) {
    std::vector<TTrackTitle> audio;
    for (size_t i = 0; i < toc.tracks.size() && i < rel.tracks.size(); ++i)
      if (toc.tracks[i].audio)
        audio.push_back(rel.tracks[i]);
    rel.tracks = std::move(audio);
  }
}
} // namespace

TTitleServices TTitleServices::Defaults(const QString &appPath) {
  TTitleServices s;
  s.musicBrainzUrl = WithSlash(Env("KORVANE_MUSICBRAINZ_URL", kMusicBrainz));
  s.cddbUrl = Env("KORVANE_CDDB_URL", kCddb);
  s.coverArtUrl = WithSlash(Env("KORVANE_COVERART_URL", kCoverArt));
  s.cacheFolder = appPath;
  s.userAgent = QByteArray("Korvane/") + KORVANE_VERSION + " ( https://korvane.example.org/ )";
  return s;
}

QByteArray FetchFrontCover(const QString &releaseId, const TTitleServices &s, QString *note) {
  if (releaseId.isEmpty()) {
    *note = "Cover art: none, the release is not MusicBrainz's.";
    return {};
  }
  const THttpResult r = HttpGet(QUrl(WithSlash(s.coverArtUrl) + "release/" + releaseId + "/front-500"),
                                s.timeoutMs, kMaxCoverBytes, s.cancelled, s.userAgent);
  const bool image = r.body.startsWith("\xFF\xD8\xFF") || r.body.startsWith("\x89PNG\r\n\x1A\n");
  if (r.status == THttpResult::Ok && image) {
    *note = "Cover art: the release's front cover from the Cover Art Archive.";
    return r.body;
  }
  *note = r.status == THttpResult::NotFound ? QString("Cover art: none for this release.")
          : r.status == THttpResult::Ok     ? QString("Cover art: the answer is no picture.")
          : r.status == THttpResult::Stopped ? QString("Cover art: the fetch was cancelled.")
          : r.noConnection ? QString("Cover art: not fetched, no network.")
                           : "Cover art: not fetched (" + Problem("the Cover Art Archive", r, s.timeoutMs) + ").";
  return {};
}

std::vector<TRelease> CdTextRelease(const CdAudio::TToc &toc) {
  TRelease rel;
  rel.title = toc.text.title;
  rel.artist = toc.text.performer;
  bool any = !rel.title.isEmpty() || !rel.artist.isEmpty();
  for (const CdAudio::TTocTrack &t : toc.tracks) {
    if (!t.audio)
      continue;
    TTrackTitle title;
    title.title = t.text.title;
    title.artist = t.text.performer.isEmpty() ? rel.artist : t.text.performer;
    title.isrc = t.isrc;
    any = any || !t.text.title.isEmpty();
    rel.tracks.push_back(std::move(title));
  }
  if (!any)
    return {};
  return {rel};
}

TTitleLookup LookUpTitles(const CdAudio::TToc &toc, const TTitleServices &s) {
  TTitleLookup out;
  out.discId = DiscIds::MusicBrainz(toc);
  if (!out.discId.isEmpty()) {
    AskMusicBrainz(out, toc, s);
    if (out.cancelled)
      return out;
    if (!out.releases.empty()) {
      out.source = TTitleLookup::MusicBrainz;
      return out;
    }
  }
  const bool mbUnreached = !out.problems.isEmpty() && out.problems.last().startsWith("MusicBrainz: could not be reached");
  AskCddb(out, toc, s);
  if (out.cancelled)
    return out;
  if (!out.releases.empty()) {
    out.source = TTitleLookup::Cddb;
    DropDataTracks(out, toc);
    return out;
  }
  // No network: neither service could be reached (or the one asked, for a
  // disc without a MusicBrainz ID). Said once, in place of each one's line.
  const bool cddbUnreached = !out.problems.isEmpty() && out.problems.last().startsWith("CDDB: could not be reached");
  out.offline = cddbUnreached && (mbUnreached || out.discId.isEmpty());
  if (out.offline)
    out.problems.clear();
  out.releases = CdTextRelease(toc);
  if (!out.releases.empty())
    out.source = TTitleLookup::CdText;
  return out;
}

QString TTitleLookup::LogLine() const {
  QString line;
  switch (source) {
  case MusicBrainz:
    line = " Titles: from MusicBrainz (disc ID " + discId + ")";
    break;
  case Cddb:
    line = " Titles: from CDDB";
    break;
  case CdText:
    line = " Titles: from the disc's CD-Text";
    break;
  case None:
    line = cancelled ? " Titles: the lookup was cancelled" : " Titles: none found";
    break;
  }
  if (fromCache)
    line += ", as kept from an earlier lookup";
  if (offline)
    line += "; no network: MusicBrainz and CDDB could not be reached";
  else if (!problems.isEmpty())
    line += "; " + problems.join("; ");
  return line + ".";
}

int ChosenRelease(const TTitleLookup &lookup, const QString &cacheFolder) {
  if (lookup.discId.isEmpty())
    return 0;
  const QString id = QString::fromUtf8(
      ReadCapped(QDir(cacheFolder).filePath("MusicBrainz/" + lookup.discId + ".release"), 64))
                         .trimmed();
  for (size_t i = 0; i < lookup.releases.size(); ++i)
    if (!id.isEmpty() && lookup.releases[i].id == id)
      return int(i);
  return 0;
}

void KeepChosenRelease(const TTitleLookup &lookup, int index, const QString &cacheFolder) {
  if (lookup.discId.isEmpty() || index < 0 || size_t(index) >= lookup.releases.size() ||
      lookup.releases[size_t(index)].id.isEmpty())
    return;
  Keep(QDir(cacheFolder).filePath("MusicBrainz"), lookup.discId + ".release",
       lookup.releases[size_t(index)].id.toUtf8() + "\n");
}
