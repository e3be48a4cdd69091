#include "settings/RipSettings.h"

#include "settings/Regdata.h"

TRipSettings TRipSettings::Load(const TReg &reg) {
  TRipSettings s;
  const int offset = reg.ReadInteger("Settings", "ReadOffset", 0);
  if (offset >= MinReadOffset && offset <= MaxReadOffset)
    s.ReadOffset = offset;
  s.TestAndCopy = reg.ReadBool("Settings", "TestAndCopy", false);
  const QString naming = reg.ReadString("Settings", "RipNaming", DefaultRipNaming);
  if (!naming.trimmed().isEmpty())
    s.Naming = naming;
  s.CoverArt = reg.ReadBool("Settings", "RipCoverArt", true);
  s.ReplayGain = reg.ReadBool("Settings", "RipReplayGain", true);
  return s;
}

void TRipSettings::Save(TReg &reg) const {
  reg.WriteInteger("Settings", "ReadOffset", ReadOffset);
  reg.WriteBool("Settings", "TestAndCopy", TestAndCopy);
  reg.WriteString("Settings", "RipNaming", Naming);
  reg.WriteBool("Settings", "RipCoverArt", CoverArt);
  reg.WriteBool("Settings", "RipReplayGain", ReplayGain);
}
