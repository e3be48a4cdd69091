#pragma once
// The progress window of every batch job: the job log, a bar and two times
// for the running job and for the whole batch, and Cancel. The engine writes
// its controls; its only input is Cancel, which raises the engine's Cancelled
// flag for the running job to see at its next block.
#include <QDialog>
#include <QProgressBar>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// A progress bar counted in bytes: a maximum past the bar's int range is
// shown at a coarser scale (a batch of forty songs passes 2^31 bytes).
class TByteBar : public QProgressBar {
  Q_OBJECT
public:
  explicit TByteBar(QWidget *parent);
  void SetMaxBytes(qint64 bytes);
  // Values past the maximum show a full bar.
  void SetBytes(qint64 bytes);
  qint64 MaxBytes() const { return max_; }
  qint64 Bytes() const { return bytes_; }

private:
  qint64 max_ = 0, bytes_ = 0;
  int shift_ = 0;
};

class TfrmProgress : public QDialog {
  Q_OBJECT
public:
  explicit TfrmProgress(QWidget *parent = nullptr);
  ~TfrmProgress() override;

  QPlainTextEdit *Memo;
  QLabel *LabCurSoFar, *LabCurTotal, *LabTotSoFar, *LabTotTotal;
  TByteBar *PBCurrent, *PBTotal;
  QPushButton *ButCancel;

  // Cancel, Esc and the window's own close: cancel the job and hide at once.
  void ButCancelClick();
  // Shows the window centred on its owner, above the others.
  void ShowCentred();
  void AddLine(const QString &line);

protected:
  void reject() override;
  void closeEvent(QCloseEvent *e) override;
};

extern TfrmProgress *frmProgress;
