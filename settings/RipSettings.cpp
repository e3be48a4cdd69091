#include "settings/RipSettings.h"

#include "settings/Regdata.h"

TRipSettings TRipSettings::Load(const TReg &reg) {
  TRipSettings s;
  const int offset = reg.ReadInteger("Settings", "ReadOffset", 0);
  if (offset >= MinReadOffset && offset <= MaxReadOffset)
    s.ReadOffset = offset;
  s.TestAndCopy = reg.ReadBool("Settings", "TestAndCopy", false);
  return s;
}

void TRipSettings::Save(TReg &reg) const {
  reg.WriteInteger("Settings", "ReadOffset", ReadOffset);
  reg.WriteBool("Settings", "TestAndCopy", TestAndCopy);
}
