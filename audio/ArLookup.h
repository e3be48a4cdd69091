#pragma once
// Looking a ripped disc up in the AccurateRip database: the response file is
// taken from the program folder's AccurateRip/ when it was fetched in the
// last ArKeepDays days, and otherwise fetched over HTTP and kept there for
// next time (an older kept one serving when none comes). A lookup that
// fails leaves the rip as it is; the log says why it is unverified.
#include <QDateTime>
#include <QString>
#include <functional>

#include "platform/cd/AccurateRip.h"

struct TArLookup {
  enum Status {
    Found,         // blocks hold the database's entries
    NotInDatabase, // the database has no entry for the disc
    Unreachable,   // no network, a refused connection, a server error
    TimedOut,
    Damaged, // the response is not a response for this disc
    Cancelled, // the user ended the wait
  };
  Status status = Unreachable;
  AccurateRip::TBlocks blocks;
  bool fromCache = false;
  QDateTime keptOn; // fromCache: when the kept answer was fetched
  QString error; // Unreachable: what the network said

  // The log line for a lookup that found nothing to compare with; empty for
  // Found and NotInDatabase, whose answer is in each track's verdict.
  QString ProblemText() const;
  // A track's verdict (track: its entry, see AccurateRip::TBlocks).
  AccurateRip::TVerdict Judge(int track, quint32 v1, quint32 v2) const;
};

// The database's address: KORVANE_ACCURATERIP_URL, or the public server's.
QString ArBaseUrl();

constexpr int ArTimeoutMs = 5000;
// A kept answer older than this is asked for again.
constexpr int ArKeepDays = 30;

// cacheFolder: the program folder's AccurateRip/ (made when first needed).
// cancelled: see HttpGet's stopped.
TArLookup LookUpDisc(const AccurateRip::TDiscId &disc, const QString &cacheFolder,
                     const QString &baseUrl, int timeoutMs = ArTimeoutMs,
                     const std::function<bool()> &cancelled = {});
