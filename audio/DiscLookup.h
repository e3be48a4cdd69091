#pragma once
// Looking up a disc's titles: MusicBrainz by its disc ID (and, for a disc
// nobody has attached yet, by its table of contents), then CDDB, then the
// disc's own CD-Text. Each answer found is kept under the program folder
// (MusicBrainz/, CDDB/), so the same disc is not asked twice, and so is the
// release the user chose for it.
//
// Runs on the interface thread like HttpGet: the window goes on meanwhile,
// and `cancelled` ends the lookup at its next round of events.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/cd/CdToc.h"
#include "platform/desktop/DiscTitles.h"

class TRequestPacer;

struct TTitleServices {
  QString musicBrainzUrl; // the web service's base, ending in "/"
  QString cddbUrl;        // the CDDB server's CGI
  QString coverArtUrl;    // the Cover Art Archive's base, ending in "/"
  QString cacheFolder;    // where MusicBrainz/ and CDDB/ go
  int timeoutMs = 10000;  // for each request
  QByteArray userAgent;
  TRequestPacer *pacer = nullptr; // MusicBrainz's one request a second; null: the program's own
  std::function<bool()> cancelled;
  int busyRetries = 3;    // a 503 is asked again this often, after a wait
  qint64 busyWaitMs = 2000;

  // The addresses from KORVANE_MUSICBRAINZ_URL, KORVANE_CDDB_URL and
  // KORVANE_COVERART_URL or the public servers', the cache under appPath,
  // the program's User-Agent.
  static TTitleServices Defaults(const QString &appPath);
};

struct TTitleLookup {
  enum Source { None, MusicBrainz, Cddb, CdText };
  Source source = None;
  std::vector<DiscTitles::TRelease> releases; // of `source`; empty for None
  QString discId;       // MusicBrainz's ID of the disc; empty for a disc without audio
  bool fromCache = false;
  bool offline = false; // no network: neither service could be reached
  bool cancelled = false;
  QStringList problems; // what went wrong on the way, one text a service

  // The rip log's line on where the titles came from (or why none did).
  QString LogLine() const;
};

TTitleLookup LookUpTitles(const CdAudio::TToc &toc, const TTitleServices &services);

// The release the user chose for a disc before (its index among the
// releases, by release ID), 0 when none was or it is gone.
int ChosenRelease(const TTitleLookup &lookup, const QString &cacheFolder);
void KeepChosenRelease(const TTitleLookup &lookup, int index, const QString &cacheFolder);

// A MusicBrainz release's front cover from the Cover Art Archive, at most
// 500 pixels wide: a JPEG's or PNG's bytes, none when the release has none
// or it cannot be fetched (why, for the log, in `note`: "Cover art: ...").
QByteArray FetchFrontCover(const QString &releaseId, const TTitleServices &services, QString *note);

// The releases a disc's CD-Text gives: one, or none when the disc has none.
std::vector<DiscTitles::TRelease> CdTextRelease(const CdAudio::TToc &toc);
