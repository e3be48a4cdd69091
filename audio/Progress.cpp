#include "audio/Progress.h"

TfrmProgress *frmProgress = nullptr;

TfrmProgress::TfrmProgress(QWidget *parent) : QDialog(parent) { frmProgress = this; }
TfrmProgress::~TfrmProgress() {
  if (frmProgress == this)
    frmProgress = nullptr;
}
