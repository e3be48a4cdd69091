#include "settings/EncoderSettings.h"

#include "settings/Regdata.h"

namespace {
const char *const kSection = "Settings";
} // namespace

bool IsOfferedBitRate(int kbps) {
  for (const int r : OfferedBitRates)
    if (r == kbps)
      return true;
  return false;
}

TMp3Choice TMp3Choice::Load(const TReg &reg) {
  TMp3Choice c;
  const int kbps = reg.ReadInteger(kSection, "MP3BitRate", DefaultBitRate);
  c.BitRate = IsOfferedBitRate(kbps) ? kbps : DefaultBitRate;
  c.Crc = reg.ReadBool(kSection, "MP3CRC", false);
  c.Original = reg.ReadBool(kSection, "MP3Original", false);
  c.Private = reg.ReadBool(kSection, "MP3Private", false);
  c.JointStereo = reg.ReadBool(kSection, "MP3JointStereo", false);
  return c;
}

void TMp3Choice::Save(TReg &reg) const {
  reg.WriteBool(kSection, "MP3CRC", Crc);
  reg.WriteBool(kSection, "MP3Original", Original);
  reg.WriteBool(kSection, "MP3Private", Private);
  reg.WriteBool(kSection, "MP3JointStereo", JointStereo);
  reg.WriteInteger(kSection, "MP3BitRate", BitRate);
}

int LoadFlacLevel(const TReg &reg) {
  const int level = reg.ReadInteger(kSection, "FLACLevel", DefaultFlacLevel);
  return level >= MinFlacLevel && level <= MaxFlacLevel ? level : DefaultFlacLevel;
}

void SaveFlacLevel(TReg &reg, int level) { reg.WriteInteger(kSection, "FLACLevel", level); }
