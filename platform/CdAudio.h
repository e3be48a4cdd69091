#pragma once
// Audio CDs through libcdio: the drives, the tracks of the disc in a drive,
// and the streams that read a track.
//
// A drive is a CD device of the system, described by vendor, model and
// revision, or a .cue disc image named in KORVANE_CD_IMAGES (":"-separated),
// listed after the devices. A drive's root is its device or image path
// followed by "/"; each audio track of its disc shows as a track file
// Root + "TrackNN.cda", NN being the track's number on the disc. Data tracks
// are not listed. Lengths are bytes of 16-bit stereo 44100 Hz PCM, a sector
// being 2352 of them.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/AudioDecoder.h"

namespace CdAudio {

constexpr qint64 SectorBytes = 2352;
constexpr qint64 SectorFrames = SectorBytes / 4;

// Takes the list of drives afresh; the audio engine does so once, at start.
void ScanDrives();
// Description of a drive (from 0) of the last scan; none past the last drive.
std::optional<QString> DriveDescription(int drive);
// Root of a drive of the last scan, ending in "/"; empty past the last drive.
QString DriveRoot(int drive);
// The track files of the disc under a root, in track order; empty without a
// disc, without audio tracks, or when the disc cannot be read.
QStringList TrackFiles(const QString &root);
// Bytes of the n-th listed track (from 0) of a drive; 0 when there is none.
qint64 TrackLengthBytes(int drive, int track);

// How the read of a track went, for the user to judge the copy. Counts are of
// the track's own sectors, since the stream's start or last rewind.
struct TReadStatus {
  qint64 rereadSectors = 0;     // read again by the verifier to mend a disagreement
  qint64 unverifiedSectors = 0; // failed to read or could not be verified: may differ from the disc
  quint32 crc32 = 0;            // CRC32 of the PCM bytes delivered, in order from the start
  bool whole = false;           // every byte of the track delivered, in order
};

struct TDrive;
struct TVerifier;

// One audio track as PCM. Ripping reads through libcdio-paranoia in its full
// verifying mode: it re-reads and compares whatever it doubts, and gives up on
// a sector after a bounded number of tries (the sector is then counted as
// unverified) rather than retry a scratch for ever. A preview reads straight.
class TCdTrackStream : public TDecoder {
public:
  enum Error { Ok, CannotOpen, NotAudio };
  // Null when the track file names no readable audio track; why in `error`.
  static std::unique_ptr<TCdTrackStream> Open(const QString &trackFile, bool verify,
                                              Error *error);
  ~TCdTrackStream() override;

  qint64 LengthFrames() const override { return lengthFrames_; }
  qint64 Read(int16_t *out, qint64 frames) override;
  bool Seek(qint64 frame) override;
  TReadStatus Status() const;

private:
  TCdTrackStream() = default;
  bool NextSector(); // into sector_, from the drive; false when it delivers nothing

  std::unique_ptr<TDrive> drive_;
  std::unique_ptr<TVerifier> paranoia_; // null for a straight read
  long first_ = 0, last_ = 0;          // the track's sectors
  long next_ = 0;                      // next sector to read
  qint64 lengthFrames_ = 0, pos_ = 0;
  int16_t sector_[SectorFrames * 2] = {};
  qint64 sectorOff_ = SectorFrames; // frames of sector_ already delivered
  quint32 crc_ = 0;
  bool inOrder_ = true, failed_ = false;
};

} // namespace CdAudio
