#include "platform/cd/DiscIds.h"

#include <QStringList>
#include <discid/discid.h>
#include <memory>

#include "platform/cd/AccurateRip.h"

namespace DiscIds {
namespace {

constexpr int kLeadIn = 150;
constexpr int kSessionGap = 11400; // lead-out, lead-in and pre-gap between an Enhanced CD's sessions

struct TDiscIdFree {
  void operator()(DiscId *d) const { discid_free(d); }
};

// The tracks MusicBrainz counts: every one, less the data tracks closing an
// Enhanced CD; how many, and the lead-out it takes.
struct TAudioSession {
  size_t count = 0;
  int leadOut = 0;
};

TAudioSession Session(const CdAudio::TToc &toc) {
  TAudioSession s{toc.tracks.size(), toc.leadOut};
  while (s.count > 1 && !toc.tracks[s.count - 1].audio)
    --s.count;
  if (s.count < toc.tracks.size())
    s.leadOut = toc.tracks[s.count].start - kSessionGap;
  return s;
}

std::unique_ptr<DiscId, TDiscIdFree> Put(const CdAudio::TToc &toc) {
  const TAudioSession s = Session(toc);
  if (s.count == 0 || (s.count == 1 && !toc.tracks[0].audio))
    return nullptr;
  const int first = toc.tracks[0].number;
  const int last = toc.tracks[s.count - 1].number;
  if (first < 1 || last > 99 || last - first + 1 != int(s.count))
    return nullptr;
  int offsets[100] = {};
  offsets[0] = s.leadOut + kLeadIn;
  for (size_t i = 0; i < s.count; ++i)
    offsets[first + i] = toc.tracks[i].start + kLeadIn;
  std::unique_ptr<DiscId, TDiscIdFree> d(discid_new());
  if (!d || !discid_put(d.get(), first, last, offsets))
    return nullptr;
  return d;
}

} // namespace

QString MusicBrainz(const CdAudio::TToc &toc) {
  const auto d = Put(toc);
  return d ? QString::fromLatin1(discid_get_id(d.get())) : QString();
}

QString MusicBrainzToc(const CdAudio::TToc &toc) {
  const auto d = Put(toc);
  return d ? QString::fromLatin1(discid_get_toc_string(d.get())).replace(' ', '+') : QString();
}

QString CddbId(const CdAudio::TToc &toc) {
  const std::optional<AccurateRip::TDiscId> id = AccurateRip::DiscId(toc);
  return id ? QString("%1").arg(id->cddb, 8, 16, QChar('0')) : QString();
}

QString CddbQuery(const CdAudio::TToc &toc) {
  const QString id = CddbId(toc);
  if (id.isEmpty())
    return {};
  QStringList parts{id, QString::number(toc.tracks.size())};
  for (const CdAudio::TTocTrack &t : toc.tracks)
    parts << QString::number(t.start + kLeadIn);
  parts << QString::number((toc.leadOut + kLeadIn) / 75);
  return parts.join(' ');
}

} // namespace DiscIds
