#pragma once
// The window of an import: files read of those found, the folder being read,
// a log of what could not be imported, and Cancel, which stops the reading
// and keeps what was read. It stays open at the end, with the outcome, until
// the user closes it.
#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TfrmImport : public QDialog {
  Q_OBJECT
public:
  explicit TfrmImport(QWidget *parent = nullptr);

  QLabel *LabFiles, *LabFolder;
  QProgressBar *PBarFiles;
  QPlainTextEdit *Memo;
  QPushButton *ButCancel; // "Close" once the import has ended

  std::function<void()> OnCancel; // while an import runs

  // A new import begins: the log keeps the lines of earlier ones.
  void Begin();
  // walking: the files are still being looked for, so the total may grow.
  void ShowProgress(bool walking, int done, int total, const QString &folder);
  void AddLine(const QString &line);
  // The import has ended: its outcome line, and the button closes the window.
  void Finish(const QString &outcome);
  bool Running() const { return running_; }

protected:
  void reject() override;

private:
  bool running_ = false;
};
