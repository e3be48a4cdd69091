#pragma once
// The table of contents of an audio CD, the same for a drive's disc and for a
// disc image: what disc identifiers, checksum lookups and tags are made from.
//
// Every position and length is in sectors (1/75 s, 2352 bytes of 16-bit
// stereo 44100 Hz PCM) and counts from the disc's first sector: a logical
// sector number, without the 150 sectors of lead-in that the disc's MSF times
// and CDDB-style offsets add. A table is a plain value: copy it freely.
#include <QString>
#include <optional>
#include <vector>

namespace CdAudio {

// The CD-Text a disc or a track carries; empty texts where it carries none.
struct TCdText {
  QString title, performer;
  bool operator==(const TCdText &) const = default;
};

struct TTocTrack {
  int number = 0;     // 1..99, as on the disc
  bool audio = true;  // false for a data track: listed so that disc identifiers come out right
  int start = 0;      // the track's INDEX 01: its first sector
  int length = 0;     // sectors from `start` that a read of the track delivers (at least 1)
  int pregap = 0;     // sectors before `start` that belong to the track (INDEX 00 up to INDEX 01,
                      // and an image's PREGAP silence); 0 where a drive does not tell
  QString isrc;       // the track's 12-character ISRC, or empty
  TCdText text;

  int Index0() const { return start - pregap; } // where the pre-gap (INDEX 00) begins
  int End() const { return start + length; }    // the first sector after the track's own
  bool operator==(const TTocTrack &) const = default;
};

struct TToc {
  // In disc order with increasing numbers (not always from 1, not always
  // without gaps), data tracks included. Each track's sectors end where the
  // next one's start, except an audio track's before a data track, which ends
  // where the data track's pre-gap begins; the last ends at the lead-out.
  std::vector<TTocTrack> tracks;
  int leadOut = 0;  // the first sector after the last track
  QString catalog;  // the disc's 13-digit media catalogue number (UPC/EAN), or empty
  TCdText text;     // the disc's own title and performer

  // The track of that number; null when the disc has none.
  const TTocTrack *Track(int number) const {
    for (const TTocTrack &t : tracks)
      if (t.number == number)
        return &t;
    return nullptr;
  }
  bool operator==(const TToc &) const = default;
};

// Audio before the first track's INDEX 01 longer than this is a hidden track.
constexpr int kHiddenTrackSectors = 150;

// The audio a disc hides before its first track (track 1's pre-gap, where it
// holds more than 2 seconds): listed and ripped as track 0. None otherwise.
inline std::optional<TTocTrack> HiddenTrack(const TToc &toc) {
  if (toc.tracks.empty() || !toc.tracks.front().audio || toc.tracks.front().number != 1 ||
      toc.tracks.front().start <= kHiddenTrackSectors ||
      (toc.tracks.front().pregap > 0 && toc.tracks.front().Index0() > 0)) // a drive tells no pre-gap
    return std::nullopt;
  TTocTrack hidden;
  hidden.number = 0;
  hidden.start = 0;
  hidden.length = toc.tracks.front().start;
  return hidden;
}

} // namespace CdAudio
