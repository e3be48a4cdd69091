#pragma once
// The AccurateRip database's side of a verified rip: the disc's ID from its
// table of contents, the name under which the database keeps the disc, and the
// reading of the response file it sends, which is outside input.
//
// A response file is a run of blocks, one for each pressing (or group of
// submissions) the database knows of the disc:
//   1 byte  track count n
//   4 bytes id1, 4 bytes id2, 4 bytes CDDB id (little-endian)
//   n times: 1 byte confidence, 4 bytes checksum, 4 bytes CRC450
// A track's checksum is v1 in some blocks and v2 in others.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "platform/cd/CdToc.h"

namespace AccurateRip {

struct TDiscId {
  int audioTracks = 0;
  quint32 id1 = 0, id2 = 0, cddb = 0;
  // "NNN-xxxxxxxx-xxxxxxxx-xxxxxxxx"
  QString Text() const;
  // The response file's name, "dBAR-" + Text() + ".bin".
  QString FileName() const;
  // Its place under the database's base address: three folders from id1's
  // last three hex digits, last first ("9/1/4/dBAR-...").
  QString Path() const;
};

// The audio tracks count, with their index from 1 among the audio tracks; the
// lead-out is the disc's own, also where a data session follows the audio (as
// the database's own ripper takes it). The CDDB id counts every track.
// Null for a table without audio tracks or with starts out of order.
std::optional<TDiscId> DiscId(const CdAudio::TToc &toc);

struct TEntry {
  int confidence = 0;
  quint32 checksum = 0, crc450 = 0;
};
// Per block, an entry for each track by its place on the disc, from the
// first track: a data track before the audio has an entry too (and the last
// audio track then none).
using TBlocks = std::vector<std::vector<TEntry>>;

// The blocks of a response for the disc; null when the bytes are not one: a
// block cut short, a track count or an ID that is not the disc's, no block.
std::optional<TBlocks> ParseResponse(const QByteArray &bytes, const TDiscId &disc);

// How a track's checksums compare with the database's.
struct TVerdict {
  enum Kind { Accurate, NotPresent, NoMatch };
  Kind kind = NotPresent;
  int confidence = 0;  // Accurate: the submissions that agree
  int version = 0;     // Accurate: 1 or 2, the checksum that agrees
  int submissions = 0; // NoMatch: the submissions of the track there are
  // "Accurately ripped (confidence N, v2)", "Not present in AccurateRip" or
  // "No match in AccurateRip (N submissions)".
  QString Text() const;
};
// track: the entry, from 0 (see TBlocks). Blocks that say nothing of the track
// (a zero checksum with no confidence) are not submissions.
TVerdict Judge(const TBlocks &blocks, int track, quint32 v1, quint32 v2);

} // namespace AccurateRip
