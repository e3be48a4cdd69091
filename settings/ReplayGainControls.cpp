#include "settings/ReplayGainControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>

#include "widgets/Controls.h"

namespace {
QDoubleSpinBox *DbBox(QGroupBox *group, int x, int y) {
  auto *box = Place(new QDoubleSpinBox(group), x, y, 73, 21);
  box->setRange(TReplayGainSettings::MinDb, TReplayGainSettings::MaxDb);
  box->setDecimals(1);
  box->setSingleStep(0.5);
  box->setSuffix(" dB");
  return box;
}
} // namespace

TReplayGainControls TReplayGainControls::Make(QGroupBox *group) {
  TReplayGainControls c;
  Place(new QLabel("ReplayGain:", group), 16, 22, 70, 17);
  c.Mode = Place(new QComboBox(group), 88, 20, 97, 21);
  c.Mode->addItems({"Off", "Track", "Album", "Automatic"});
  c.Mode->setToolTip("Automatic: the album's gain while the queue plays an album's songs one "
                     "after another, the track's otherwise");
  Place(new QLabel("Pre-amp:", group), 200, 22, 50, 17);
  c.Preamp = DbBox(group, 252, 20);
  c.NoClip = Place(new QCheckBox("Prevent clipping", group), 16, 48, 130, 17);
  c.NoClip->setToolTip("Never more gain than the song's peak allows");
  Place(new QLabel("Untagged songs:", group), 160, 48, 90, 17);
  c.Untagged = DbBox(group, 252, 46);
  return c;
}

void TReplayGainControls::Show(const TReplayGainSettings &s) const {
  Mode->setCurrentIndex(int(s.Mode));
  Preamp->setValue(s.PreampDb);
  NoClip->setChecked(s.PreventClipping);
  Untagged->setValue(s.UntaggedDb);
}

TReplayGainSettings TReplayGainControls::Read() const {
  TReplayGainSettings s;
  s.Mode = TReplayGainMode(qBound(0, Mode->currentIndex(), int(TReplayGainMode::Automatic)));
  s.PreampDb = Preamp->value();
  s.PreventClipping = NoClip->isChecked();
  s.UntaggedDb = Untagged->value();
  return s;
}
