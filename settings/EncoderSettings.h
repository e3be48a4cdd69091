#pragma once
// The encoders' stored choices: the MP3 bit rate and header bits, and the FLAC
// compression level. One type each, one loader from the settings store and one
// default, for the library manager, the dialogs, the ripper and the command line.
#include <QString>

class TReg;

// The bit rates the dialogs and the command line offer (kbit/s), and the one
// taken where a stored or asked rate is none of them.
constexpr int OfferedBitRates[] = {128, 160, 192, 224, 256, 320};
constexpr int DefaultBitRate = 256;
bool IsOfferedBitRate(int kbps);

struct TMp3Choice {
  int BitRate = DefaultBitRate; // kbit/s, one of OfferedBitRates
  bool Crc = false, Original = false, Private = false;
  // Variable bit rate at LAME's quality MinVbr (best) .. MaxVbr (smallest), as
  // lame -V; NoVbr: the constant BitRate. Chosen on the command line only, so
  // neither loaded nor saved.
  int Vbr = NoVbr;
  static constexpr int NoVbr = -1, MinVbr = 0, MaxVbr = 9;
  // Joint stereo, as LAME makes it by default, rather than plain left and
  // right: "MP3JointStereo". VBR is always joint.
  bool JointStereo = false;

  // "Settings": MP3BitRate, MP3CRC, MP3Original, MP3Private, MP3JointStereo. A missing or
  // damaged value gives the default; a rate that is not offered gives 256.
  static TMp3Choice Load(const TReg &reg);
  // Throws std::runtime_error when the store cannot be written.
  void Save(TReg &reg) const;
  bool operator==(const TMp3Choice &) const = default;
};

// libFLAC's levels, 0 fastest to 8 smallest; every level is lossless.
constexpr int MinFlacLevel = 0, MaxFlacLevel = 8, DefaultFlacLevel = 5;
// "Settings"/"FLACLevel"; a missing value or one outside 0..8 gives 5.
int LoadFlacLevel(const TReg &reg);
void SaveFlacLevel(TReg &reg, int level);
