#include "audio/ArLookup.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "platform/base/SafeFile.h"
#include "platform/base/WholeFile.h"
#include "platform/desktop/HttpFetch.h"

namespace {
const char *const kPublicServer = "http://www.accuraterip.com/accuraterip/";
// A response holds 13 + 9 bytes a track per block; a few hundred blocks of
// 99 tracks stay well under this.
constexpr qint64 kMaxResponseBytes = 1 << 20;

// Anything but a small file at the name (a FIFO, a link to a device) is no
// answer kept, and the database is asked again.
QByteArray ReadCached(const QString &path) { return ReadWholeFile(path, kMaxResponseBytes).bytes; }
} // namespace

QString ArBaseUrl() {
  const QString env = qEnvironmentVariable("KORVANE_ACCURATERIP_URL");
  QString base = env.isEmpty() ? QString(kPublicServer) : env;
  if (!base.endsWith('/'))
    base += '/';
  return base;
}

TArLookup LookUpDisc(const AccurateRip::TDiscId &disc, const QString &cacheFolder,
                     const QString &baseUrl, int timeoutMs,
                     const std::function<bool()> &cancelled) {
  TArLookup r;
  const QString cached = QDir(cacheFolder).filePath(disc.FileName());
  // A kept copy that no longer reads as the disc's is fetched again, and so
  // is one a month old: the database takes new submissions all the time.
  std::optional<AccurateRip::TBlocks> kept = AccurateRip::ParseResponse(ReadCached(cached), disc);
  const QDateTime keptOn = QFileInfo(cached).lastModified();
  const auto useKept = [&] {
    r.status = TArLookup::Found;
    r.blocks = std::move(*kept);
    r.fromCache = true;
    r.keptOn = keptOn;
    return r;
  };
  if (kept && keptOn.daysTo(QDateTime::currentDateTime()) < ArKeepDays)
    return useKept();
  QString base = baseUrl;
  if (!base.endsWith('/'))
    base += '/';
  const THttpResult got = HttpGet(QUrl(base + disc.Path()), timeoutMs, kMaxResponseBytes, cancelled);
  // An old answer still serves when no new one comes.
  if (kept && got.status != THttpResult::Ok && got.status != THttpResult::NotFound)
    return useKept();
  switch (got.status) {
  case THttpResult::NotFound:
    r.status = TArLookup::NotInDatabase;
    return r;
  case THttpResult::TimedOut:
    r.status = TArLookup::TimedOut;
    return r;
  case THttpResult::Stopped:
    r.status = TArLookup::Cancelled;
    return r;
  case THttpResult::TooLarge:
    r.status = TArLookup::Damaged;
    return r;
  case THttpResult::Failed:
    r.status = TArLookup::Unreachable;
    r.error = got.error;
    return r;
  case THttpResult::Ok:
    break;
  }
  std::optional<AccurateRip::TBlocks> blocks = AccurateRip::ParseResponse(got.body, disc);
  if (!blocks) {
    r.status = TArLookup::Damaged;
    return r;
  }
  r.status = TArLookup::Found;
  r.blocks = std::move(*blocks);
  // Keeping the copy is a convenience: a folder without rights only means
  // the next rip of the disc asks again.
  if (QDir().mkpath(cacheFolder))
    ReplaceFileAtomically(cached, got.body);
  return r;
}

QString TArLookup::ProblemText() const {
  switch (status) {
  case Unreachable:
    return " AccurateRip: the database could not be reached (" + error +
           "); the rip is not verified.";
  case TimedOut:
    return QString(" AccurateRip: no answer from the database within %1 seconds; the rip is not "
                   "verified.")
        .arg(ArTimeoutMs / 1000);
  case Damaged:
    return " AccurateRip: the database's response is damaged; the rip is not verified.";
  case Cancelled:
    return " AccurateRip: the lookup was cancelled; the rip is not verified.";
  case Found:
  case NotInDatabase:
    break;
  }
  return {};
}

AccurateRip::TVerdict TArLookup::Judge(int track, quint32 v1, quint32 v2) const {
  return AccurateRip::Judge(blocks, track, v1, v2);
}
