#include "settings/ReplayGainSettings.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "settings/Regdata.h"

namespace {
constexpr char kSection[] = "Player";

// A stored number of dB, held to the range; the default where it is none.
double Db(const TReg &reg, const char *name, double def) {
  bool ok = false;
  const double d = reg.ReadString(kSection, name, QString()).trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(d))
    return def;
  return std::clamp(d, TReplayGainSettings::MinDb, TReplayGainSettings::MaxDb);
}
} // namespace

TReplayGainSettings TReplayGainSettings::Load(const TReg &reg) {
  TReplayGainSettings s;
  const int mode = reg.ReadInteger(kSection, "ReplayGain", 0);
  if (mode >= int(TReplayGainMode::Off) && mode <= int(TReplayGainMode::Automatic))
    s.Mode = TReplayGainMode(mode);
  s.PreampDb = Db(reg, "ReplayGainPreamp", 0);
  s.PreventClipping = reg.ReadBool(kSection, "ReplayGainNoClip", true);
  s.UntaggedDb = Db(reg, "ReplayGainUntagged", 0);
  return s;
}

void TReplayGainSettings::Save(TReg &reg) const {
  reg.WriteInteger(kSection, "ReplayGain", int(Mode));
  reg.WriteString(kSection, "ReplayGainPreamp", QString::number(PreampDb));
  reg.WriteBool(kSection, "ReplayGainNoClip", PreventClipping);
  reg.WriteString(kSection, "ReplayGainUntagged", QString::number(UntaggedDb));
}

double TReplayGainSettings::Linear(double trackDb, double trackPeak, double albumDb,
                                   double albumPeak, bool album) const {
  if (Mode == TReplayGainMode::Off)
    return 1.0;
  const bool useAlbum =
      (Mode == TReplayGainMode::Album || (Mode == TReplayGainMode::Automatic && album)) &&
      !std::isnan(albumDb);
  double db = useAlbum ? albumDb : trackDb;
  double peak = useAlbum ? albumPeak : trackPeak;
  if (std::isnan(db)) {
    db = UntaggedDb;
    peak = NAN;
  }
  double linear = std::pow(10.0, (db + PreampDb) / 20.0);
  // The peak held at full scale: a hot song is turned down no further than that.
  if (PreventClipping && peak > 0)
    linear = std::min(linear, 1.0 / peak);
  return linear;
}
