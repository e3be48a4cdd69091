// The cue sheet reader and the table it makes: whatever the text, a sheet is
// either refused with a reason or makes a disc whose tracks, gaps and files
// fit together, with every audio sector in a file's audio or in silence.
#include <QRegularExpression>

#include "fuzz/targets/FuzzTargets.h"
#include "platform/cd/CueSheet.h"

namespace {

// Sizes made up from the names, so that sheets reach past the FILE lines: a
// few minutes, some with a part-sector at the end; a name with "gone" is missing.
qint64 MadeUpBytes(const QString &name) {
  const qint64 n = name.size();
  return (n % 7 + 1) * 75 * 60 * 2352 / 4 + (n % 3) * 1000;
}

std::optional<qint64> Measure(const CueSheet::TFile &f, QString *why) {
  if (f.path.contains("gone")) {
    *why = "is missing";
    return std::nullopt;
  }
  return MadeUpBytes(f.path.section('/', -1));
}

void CheckSpans(const CueSheet::TSheet &s) {
  int next = 0;
  for (const CueSheet::TSpan &span : s.spans) {
    FuzzCheck(span.start == next && span.sectors > 0, "the spans leave a gap or overlap");
    next = span.start + span.sectors;
    if (span.file < 0)
      continue;
    FuzzCheck(size_t(span.file) < s.files.size(), "a span of a file the sheet does not name");
    const CueSheet::TFile &f = s.files[size_t(span.file)];
    FuzzCheck(span.offset >= 0 && span.offset + qint64(span.sectors) * span.sectorBytes <=
                                      MadeUpBytes(f.path.section('/', -1)),
              "a span reaches past its file's end");
    FuzzCheck(f.type == CueSheet::TFileType::Binary || (span.audio && span.sectorBytes == 2352),
              "a WAVE file read as anything but audio sectors");
  }
  FuzzCheck(next == s.toc.leadOut, "the spans do not end at the lead-out");
}

void CheckTable(const CueSheet::TSheet &s) {
  const CdAudio::TToc &toc = s.toc;
  FuzzCheck(!toc.tracks.empty(), "a disc without tracks");
  FuzzCheck(toc.leadOut <= 100 * 60 * 75, "a disc longer than a CD");
  static const QRegularExpression isrc("^[A-Z0-9]{5}\\d{7}$"), catalog("^\\d{13}$");
  FuzzCheck(toc.catalog.isEmpty() || catalog.match(toc.catalog).hasMatch(), "a malformed catalog");
  for (size_t i = 0; i < toc.tracks.size(); ++i) {
    const CdAudio::TTocTrack &t = toc.tracks[i];
    FuzzCheck(t.number >= 1 && t.number <= 99, "a track number outside 1..99");
    FuzzCheck(t.length >= 1 && t.pregap >= 0 && t.Index0() >= 0, "an empty track or a negative gap");
    FuzzCheck(t.isrc.isEmpty() || isrc.match(t.isrc).hasMatch(), "a malformed ISRC");
    if (i + 1 == toc.tracks.size()) {
      FuzzCheck(t.End() == toc.leadOut, "the last track does not end at the lead-out");
      continue;
    }
    const CdAudio::TTocTrack &n = toc.tracks[i + 1];
    FuzzCheck(n.number > t.number, "track numbers do not increase");
    FuzzCheck(t.End() == (t.audio && !n.audio ? n.Index0() : n.start),
              "a track does not end where the next begins");
    FuzzCheck(n.Index0() >= t.start, "a pre-gap reaches back into the track before");
  }
  // An audio track's sectors are audio wherever they lie.
  for (const CdAudio::TTocTrack &t : toc.tracks) {
    for (int sector = t.start; t.audio && sector < t.End();) {
      const CueSheet::TSpan *span = s.SpanAt(sector);
      FuzzCheck(span && span->audio, "an audio track reads a data sector");
      if (!span)
        break;
      sector = span->start + span->sectors;
    }
  }
}

} // namespace

void FuzzCueSheet(const uint8_t *data, size_t size) {
  const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
  QString why;
  const std::optional<CueSheet::TSheet> sheet = CueSheet::Parse(text, "/images", Measure, &why);
  if (!sheet) {
    FuzzCheck(!why.isEmpty(), "a sheet refused without a reason");
    return;
  }
  CheckSpans(*sheet);
  CheckTable(*sheet);
}
