#pragma once
// Audio CDs: the drives, the tracks of the disc in a drive, its table of
// contents, and the streams that read a track.
//
// A drive is a CD device of the system (through libcdio), described by
// vendor, model and revision, or a .cue disc image named in KORVANE_CD_IMAGES
// (":"-separated), listed after the devices and read by our own reader
// (platform/cd/CueSheet.h); an image whose sheet breaks a rule is described with
// the reason and shows no tracks. A drive's root is its device or image path
// followed by "/"; each audio track of its disc shows as a track file
// Root + "TrackNN.cda", NN being the track's number on the disc. Data tracks
// are not listed. Lengths are bytes of 16-bit stereo 44100 Hz PCM, a sector
// being 2352 of them.
//
// Listing a root reads its disc's table of contents afresh and keeps it: the
// lengths, DiscToc and the track streams of that root then use the table as
// listed, so a disc image cut after its listing shows as sectors missing.
// ScanDrives must not run while another thread uses any of these calls.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/cd/CdToc.h"
#include "platform/cd/RipChecksums.h"
#include "platform/codec/AudioDecoder.h"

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
// The number on the disc a track file names ("…/Track07.cda" is 7); 0 for a
// name that is no track file's.
int TrackNumber(const QString &trackFile);
// Bytes of the n-th listed track (from 0) of a drive; 0 when there is none.
qint64 TrackLengthBytes(int drive, int track);
// The table of contents of the disc under a root, as its last listing read it
// (read now when it has not been listed); none without a readable disc. A
// drive's ISRCs and catalog number, slow to read, are read at the first call
// after a listing, not by the listing itself.
std::optional<TToc> DiscToc(const QString &root);

// How the read of a track went, for the user to judge the copy. Counts are of
// the track's own sectors, since the stream's start or last rewind.
struct TReadStatus {
  qint64 rereadSectors = 0;     // read again by the verifier to mend a disagreement
  qint64 unverifiedSectors = 0; // failed to read or could not be verified: may differ from the disc
  quint32 crc32 = 0;            // CRC32 of the PCM bytes delivered, in order from the start
  bool whole = false;           // every byte of the track delivered, in order
};

class TSectorSource;

// One audio track as PCM. A drive's track, when ripped, is read through
// libcdio-paranoia in its full verifying mode: it re-reads and compares
// whatever it doubts, and gives up on a sector after a bounded number of tries
// (the sector is then counted as unverified) rather than retry a scratch for
// ever; a preview reads straight. An image's track is read from its files. A
// read that fails ends the stream; the sectors it did not deliver count as
// unverified.
class TCdTrackStream : public TDecoder {
public:
  enum Error { Ok, CannotOpen, NotAudio };
  // Null when the track file names no readable audio track; why in `error`.
  // readOffset: the drive's read offset in frames. The stream then delivers
  // the track's frames as they lie on the disc: frame k of the track is the
  // drive's frame k + readOffset, read over into the neighbouring tracks, and
  // silence where that falls before the disc's first frame or after the last
  // audio track's end.
  // crc: whether the stream takes the CRC32 of what it delivers.
  static std::unique_ptr<TCdTrackStream> Open(const QString &trackFile, bool verify,
                                              Error *error, int readOffset = 0, bool crc = true);
  ~TCdTrackStream() override;

  qint64 LengthFrames() const override { return lengthFrames_; }
  qint64 Read(int16_t *out, qint64 frames) override;
  bool Seek(qint64 frame) override;
  TReadStatus Status() const;

private:
  TCdTrackStream() = default;
  bool NextSector(); // into sector_, from the source; false when it delivers nothing

  std::unique_ptr<TSectorSource> source_;
  RipChecksums::TOffsetWindow window_; // where the track's frames come from
  long last_ = 0;                      // the last sector read for it
  long next_ = 0;                      // next sector to read
  qint64 lengthFrames_ = 0, pos_ = 0;
  int16_t sector_[SectorFrames * 2] = {};
  qint64 sectorOff_ = SectorFrames; // frames of sector_ already delivered
  quint32 crc_ = 0;
  bool inOrder_ = true, failed_ = false; // failed_: a read failed at next_
  bool crcOn_ = true;
};

} // namespace CdAudio
