#pragma once
// The MP3-to-WAV converter: MP3 files picked here become WAV files beside them.
#include "convert/Convertfiles.h"

class TfrmMp3ToWav : public TfrmConvertFiles {
  Q_OBJECT
public:
  explicit TfrmMp3ToWav(QWidget *parent = nullptr);

protected:
  void AddJob(const QString &source, qint64 length) override;
  void RunJobs() override;
};
