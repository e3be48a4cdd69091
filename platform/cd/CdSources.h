#pragma once
// What a CD track stream reads from: a drive's disc through libcdio
// (CdDrive.cpp), or a disc image's files (CdImage.cpp). Only the CD units of
// platform/ use this header.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/cd/CdToc.h"

namespace CueSheet {
struct TSheet;
}

namespace CdAudio {

// The sectors of one track, read in order from a position.
class TSectorSource {
public:
  virtual ~TSectorSource() = default;
  // The next Read delivers this sector of the disc.
  virtual void Seek(long sector) = 0;
  // The next sector, 588 frames, into `out`; false when it cannot be delivered.
  virtual bool Read(int16_t *out) = 0;
  // Sectors read again to mend a disagreement, and sectors the source could not
  // verify, since the last ClearCounts().
  virtual void ClearCounts() {}
  virtual qint64 Reread() const { return 0; }
  virtual qint64 Unverified() const { return 0; }
};

// An opened audio track: its source and its first and last sector.
struct TTrackSource {
  std::unique_ptr<TSectorSource> source; // null when there is no audio track to read
  long first = 0, last = 0;
  bool notAudio = false; // the disc has a track of that number, a data track
};

// Track `number` of the disc in a drive, read through the verifier or straight.
TTrackSource OpenDriveTrack(const QString &device, int number, bool verify);
// Track `number` of an image. The files are opened at the first read, and a
// sector that they no longer hold fails its read.
TTrackSource OpenImageTrack(std::shared_ptr<const CueSheet::TSheet> sheet, int number);
// The table of a disc as libcdio shows it, the audio tracks' lengths as the
// reader reads them; none without a readable disc. The ISRCs and the catalog
// number only with `codes`: a drive reads them from each track's subchannel,
// which takes it a while a track. `image` reads a BIN/CUE pair through
// libcdio's own image driver instead of a device: only tests do, on images
// they made, to compare the two readers.
std::optional<TToc> CdioToc(const QString &path, bool codes, bool image = false);

} // namespace CdAudio
