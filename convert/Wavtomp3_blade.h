#pragma once
// The WAV-to-MP3 converter: WAV files picked here become MP3 files beside them,
// at the bit rate and with the header bits chosen for this batch. The choices
// start from the saved defaults and are never written back.
#include "convert/Convertfiles.h"

class QCheckBox;
class QComboBox;
struct TMp3Controls;

class TfrmWavToMp3 : public TfrmConvertFiles {
  Q_OBJECT
public:
  explicit TfrmWavToMp3(QWidget *parent = nullptr);

  QGroupBox *GroupBox3;
  QComboBox *ComboBitrate;
  QCheckBox *CheckCRC, *CheckOriginal, *CheckPrivate;

protected:
  TMp3Controls Mp3Controls() const;
  void AddJob(const QString &source, qint64 length) override;
  void RunJobs() override;
};
