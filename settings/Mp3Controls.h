#pragma once
#include "settings/EncoderSettings.h"

class QCheckBox;
class QComboBox;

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
  TMp3Choice Read() const;
};
