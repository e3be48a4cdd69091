#pragma once
// The preferences' playback loudness controls: the ReplayGain mode, the
// pre-amp, the clipping guard and the gain of untagged songs.
#include "settings/ReplayGainSettings.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;

struct TReplayGainControls {
  QComboBox *Mode = nullptr; // Off, Track, Album, Automatic
  QDoubleSpinBox *Preamp = nullptr, *Untagged = nullptr; // dB
  QCheckBox *NoClip = nullptr;

  // The controls, laid out in `group` (at least 401 by 49).
  static TReplayGainControls Make(QGroupBox *group);
  void Show(const TReplayGainSettings &s) const;
  TReplayGainSettings Read() const;
};
