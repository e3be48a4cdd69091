#include "settings/PlayerSettings.h"

#include "settings/Regdata.h"

namespace {
constexpr char kSection[] = "Player";
} // namespace

TPlayerSettings TPlayerSettings::Load(const TReg &reg) {
  TPlayerSettings s;
  s.Shuffle = reg.ReadBool(kSection, "Shuffle", false);
  const int repeat = reg.ReadInteger(kSection, "Repeat", 0);
  if (repeat == int(TRepeat::One) || repeat == int(TRepeat::Off))
    s.Repeat = TRepeat(repeat);
  s.KeepQueue = reg.ReadBool(kSection, "KeepQueue", false);
  return s;
}

void TPlayerSettings::Save(TReg &reg) const {
  reg.WriteBool(kSection, "Shuffle", Shuffle);
  reg.WriteInteger(kSection, "Repeat", int(Repeat));
  reg.WriteBool(kSection, "KeepQueue", KeepQueue);
}
