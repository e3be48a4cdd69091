#pragma once
// The progress dialog shared by every batch job.
#include <QDialog>

class TfrmProgress : public QDialog {
  Q_OBJECT
public:
  explicit TfrmProgress(QWidget *parent = nullptr);
  ~TfrmProgress() override;
};

extern TfrmProgress *frmProgress;
