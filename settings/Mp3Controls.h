#pragma once
#include <QRect>
#include <tuple>

#include "settings/EncoderSettings.h"

class QCheckBox;
class QComboBox;
class QWidget;

// An MP3 bit-rate box: filled with the offered rates, then set to a stored
// rate, or to the default one when the stored is none of them.
void FillBitRateBox(QComboBox *box);
void SelectBitRate(QComboBox *box, int stored);

// The MP3 settings controls of the ripper, the WAV-to-MP3 converter and the
// preferences: a bit-rate box and the three header bits.
struct TMp3Controls {
  QComboBox *bitRate;
  QCheckBox *crc, *original, *priv;
  void Show(const TMp3Choice &c) const;
  // The choice shown, over `base` for what the controls do not show (the
  // stored joint stereo).
  TMp3Choice Read(TMp3Choice base) const;
  // For std::tie into a dialog's members.
  std::tuple<QComboBox *, QCheckBox *, QCheckBox *, QCheckBox *> Parts() const {
    return {bitRate, crc, original, priv};
  }
};

// Where the controls stand in their group box: the "Bitrate:" caption, the
// bit-rate box and the three check boxes.
struct TMp3Places {
  QRect caption, bitRate, crc, original, priv;
};
// The controls made in group at those places, the box filled with the rates.
TMp3Controls NewMp3Controls(QWidget *group, const TMp3Places &at);
