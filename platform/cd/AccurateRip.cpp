#include "platform/cd/AccurateRip.h"

#include <QtEndian>

namespace AccurateRip {

namespace {
QString Hex8(quint32 v) { return QString("%1").arg(v, 8, 16, QChar('0')); }

int DigitSum(qint64 n) {
  int sum = 0;
  for (; n > 0; n /= 10)
    sum += int(n % 10);
  return sum;
}

constexpr int kHeaderBytes = 13, kEntryBytes = 9;
} // namespace

QString TDiscId::Text() const {
  return QString("%1-%2-%3-%4").arg(audioTracks, 3, 10, QChar('0')).arg(Hex8(id1), Hex8(id2),
                                                                        Hex8(cddb));
}

QString TDiscId::FileName() const { return "dBAR-" + Text() + ".bin"; }

QString TDiscId::Path() const {
  return QString("%1/%2/%3/").arg(id1 & 0xF, 0, 16).arg(id1 >> 4 & 0xF, 0, 16).arg(
             id1 >> 8 & 0xF, 0, 16) +
         FileName();
}

std::optional<TDiscId> DiscId(const CdAudio::TToc &toc) {
  if (toc.tracks.empty() || toc.tracks.size() > 99)
    return std::nullopt;
  for (size_t i = 0; i < toc.tracks.size(); ++i) {
    const int end = i + 1 < toc.tracks.size() ? toc.tracks[i + 1].start : toc.leadOut;
    if (toc.tracks[i].start < 0 || end <= toc.tracks[i].start)
      return std::nullopt;
  }
  TDiscId id;
  int cddbSum = 0;
  for (const CdAudio::TTocTrack &t : toc.tracks) {
    cddbSum += DigitSum((t.start + 150) / 75); // seconds from the lead-in's start
    if (!t.audio)
      continue;
    ++id.audioTracks;
    id.id1 += quint32(t.start);
    id.id2 += quint32(std::max(t.start, 1)) * quint32(id.audioTracks);
  }
  if (id.audioTracks == 0)
    return std::nullopt;
  id.id1 += quint32(toc.leadOut);
  id.id2 += quint32(std::max(toc.leadOut, 1)) * quint32(id.audioTracks + 1);
  const int seconds = (toc.leadOut + 150) / 75 - (toc.tracks.front().start + 150) / 75;
  id.cddb = quint32(cddbSum % 255) << 24 | quint32(seconds) << 8 | quint32(toc.tracks.size());
  return id;
}

std::optional<TBlocks> ParseResponse(const QByteArray &bytes, const TDiscId &disc) {
  TBlocks blocks;
  const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
  const qsizetype size = bytes.size();
  qsizetype at = 0;
  while (at < size) {
    if (size - at < kHeaderBytes)
      return std::nullopt;
    const int count = p[at];
    if (count != disc.audioTracks || qFromLittleEndian<quint32>(p + at + 1) != disc.id1 ||
        qFromLittleEndian<quint32>(p + at + 5) != disc.id2 ||
        qFromLittleEndian<quint32>(p + at + 9) != disc.cddb)
      return std::nullopt;
    at += kHeaderBytes;
    if (size - at < qsizetype(count) * kEntryBytes)
      return std::nullopt;
    std::vector<TEntry> block(static_cast<size_t>(count));
    for (TEntry &e : block) {
      e.confidence = p[at];
      e.checksum = qFromLittleEndian<quint32>(p + at + 1);
      e.crc450 = qFromLittleEndian<quint32>(p + at + 5);
      at += kEntryBytes;
    }
    blocks.push_back(std::move(block));
  }
  if (blocks.empty())
    return std::nullopt;
  return blocks;
}

TVerdict Judge(const TBlocks &blocks, int track, quint32 v1, quint32 v2) {
  TVerdict v;
  int agree1 = 0, agree2 = 0;
  for (const std::vector<TEntry> &block : blocks) {
    if (track < 0 || size_t(track) >= block.size())
      continue;
    const TEntry &e = block[size_t(track)];
    if (e.checksum == 0 && e.confidence == 0)
      continue;
    v.submissions += e.confidence;
    if (e.checksum == v2)
      agree2 += e.confidence;
    else if (e.checksum == v1)
      agree1 += e.confidence;
  }
  if (agree1 > 0 || agree2 > 0) {
    v.kind = TVerdict::Accurate;
    v.version = agree2 >= agree1 ? 2 : 1;
    v.confidence = std::max(agree1, agree2);
  } else {
    v.kind = v.submissions > 0 ? TVerdict::NoMatch : TVerdict::NotPresent;
  }
  return v;
}

QString TVerdict::Text() const {
  switch (kind) {
  case Accurate:
    return QString("Accurately ripped (confidence %1, v%2)").arg(confidence).arg(version);
  case NoMatch:
    return QString("No match in AccurateRip (%1 submissions)").arg(submissions);
  case NotPresent:
    break;
  }
  return "Not present in AccurateRip";
}

} // namespace AccurateRip
