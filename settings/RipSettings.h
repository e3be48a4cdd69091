#pragma once
// How rips are read, checked and named, stored in the "Settings" section
// beside the MP3 and rip-folder settings; the preferences set them, every rip
// reads them.
#include <QString>

#include "settings/RipNaming.h"

class TReg;

struct TRipSettings {
  static constexpr int MinReadOffset = -3000, MaxReadOffset = 3000;
  // The drive's read offset in samples (stereo frames): output sample k of
  // the disc is the drive's sample k + ReadOffset. "ReadOffset"; a stored
  // value outside the range reads as 0.
  int ReadOffset = 0;
  // Each track read twice, the first time without writing, and the two CRC32s
  // compared. "TestAndCopy".
  bool TestAndCopy = false;
  // The template that names a track's file when the disc's titles are known
  // (settings/RipNaming.h). "RipNaming"; an empty value reads as the default.
  QString Naming = DefaultRipNaming;
  // The release's front cover fetched, kept as cover.jpg and embedded.
  // "RipCoverArt".
  bool CoverArt = true;
  // A finished rip's tracks measured as one album and given ReplayGain tags.
  // "RipReplayGain".
  bool ReplayGain = true;

  static TRipSettings Load(const TReg &reg);
  // A value that cannot be stored throws std::runtime_error, as every write.
  void Save(TReg &reg) const;
};
