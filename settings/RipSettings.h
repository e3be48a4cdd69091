#pragma once
// How rips are read and checked, stored in the "Settings" section beside the
// MP3 and rip-folder settings; the preferences set them, every rip reads them.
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

  static TRipSettings Load(const TReg &reg);
  // A value that cannot be stored throws std::runtime_error, as every write.
  void Save(TReg &reg) const;
};
