#pragma once
// The figures by which a rip is checked against the disc and against other
// people's rips of the same pressing, all taken while the samples stream past
// once, in blocks of any size.
//
// A sample here is one stereo frame of 16-bit PCM, read as the 32-bit
// little-endian word that holds it (left in the low 16 bits). Sample counts
// and positions are of such frames; a CD sector holds 588.
#include <QtGlobal>
#include <algorithm>
#include <cstdint>

namespace RipChecksums {

constexpr qint64 SectorFrames = 588;

// One track's figures, fed the samples of the track in order.
//
// AccurateRip leaves out what a drive's read offset pushes off the disc: the
// first 5 sectors less one sample of the disc's first audio track and the last
// 5 sectors of its last one, so their checksums need the track's length.
// v1 sums each word times its position (from 1) mod 2^32; v2 adds the high and
// low halves of each 64-bit product, so no sample's high bits are lost. CRC450
// is v1 over the 588 samples of the track's sector 450 alone, positions from
// 1 within it: what the database keeps for finding a drive's offset.
// The frames of a track that belong to the whole disc's CRC (below): from
// `from` to `to` (exclusive), counted from the track's start and cut to the
// track; by default the whole track.
struct TDiscPart {
  qint64 from = 0, to = INT64_MAX;
};

class TTrackChecksums {
public:
  TTrackChecksums(qint64 lengthFrames, bool firstAudioTrack, bool lastAudioTrack,
                  TDiscPart discPart = {});

  // `frames` stereo frames of interleaved 16-bit samples, in track order.
  void Add(const int16_t *samples, qint64 frames);

  quint32 ArV1() const { return v1_; }
  quint32 ArV2() const { return quint32(v1_ + hi_); }
  quint32 Crc450() const { return crc450_; }
  quint32 Crc32() const; // of the PCM bytes as written
  qint64 FramesAdded() const { return pos_; }
  // The CRC32 of the disc's part alone, and its frames: each byte is summed
  // once, the whole track's CRC32 put together from its parts.
  quint32 DiscCrc() const { return crc_[1]; }
  qint64 DiscFrames() const { return std::clamp<qint64>(pos_ - cut_[0], 0, cut_[1] - cut_[0]); }

private:
  qint64 from_, to_; // positions from 1 that count, inclusive
  qint64 pos_ = 0;   // frames added so far
  quint32 v1_ = 0, hi_ = 0, crc450_ = 0;
  qint64 cut_[2];   // where the disc's part begins and ends
  quint32 crc_[3];  // before, within and after it
};

// The whole disc's CRC32 as the CUETools database takes it: every audio
// sample of the disc in order, less 10 sectors at each end, put together
// from the tracks' parts.
class TDiscCrc {
public:
  explicit TDiscCrc(qint64 discFrames);
  // The part of a track that starts at this frame of the disc's audio.
  TDiscPart Part(qint64 trackFirst) const;
  // The tracks in disc order, each made with its Part.
  void Add(const TTrackChecksums &track);
  quint32 Crc32() const { return crc_; }

private:
  qint64 frames_;
  quint32 crc_;
};

// Where a track's samples come from once a drive's read offset is corrected:
// output frame k of the disc is raw frame k + offset, and what that puts
// before the disc's first frame or past its last one is silence.
struct TOffsetWindow {
  qint64 silenceBefore = 0; // frames of silence that open the track
  qint64 rawFirst = 0;      // then rawFrames frames read from this raw frame
  qint64 rawFrames = 0;
  qint64 silenceAfter = 0; // and silence to the track's end
};
// trackFirst and trackFrames are the track's place on the disc, discFrames
// the frames the disc holds (its lead-out), offset in frames.
TOffsetWindow OffsetWindow(qint64 trackFirst, qint64 trackFrames, qint64 discFrames,
                           int offset);

} // namespace RipChecksums
