#include "library/ImportProgress.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "platform/ui/Fonts.h"
#include "platform/ui/PathShorten.h"

TfrmImport::TfrmImport(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle("Import Songs");
  setFont(FormFont()); // the captions' sizes are laid out for it, as in every form
  setFixedSize(441, 300);
  // The library must not change under the reading threads: the window takes
  // all input while they run, and everything else keeps being drawn.
  setWindowModality(Qt::ApplicationModal);
  setAttribute(Qt::WA_DeleteOnClose);

  LabFiles = new QLabel(this);
  LabFiles->setGeometry(8, 8, 425, 16);
  LabFolder = new QLabel(this);
  LabFolder->setGeometry(8, 28, 425, 16);
  PBarFiles = new QProgressBar(this);
  PBarFiles->setGeometry(8, 50, 425, 17);
  PBarFiles->setTextVisible(false);
  Memo = new QPlainTextEdit(this);
  Memo->setGeometry(8, 74, 425, 186);
  Memo->setReadOnly(true);
  ButCancel = new QPushButton(this);
  ButCancel->setGeometry(183, 268, 75, 25);
  ButCancel->setAutoDefault(false);
  connect(ButCancel, &QPushButton::clicked, this, &TfrmImport::reject);
}

void TfrmImport::Begin() {
  running_ = true;
  ButCancel->setText("Cancel");
  ButCancel->setEnabled(true);
  ShowProgress(true, 0, 0, QString());
}

void TfrmImport::ShowProgress(bool walking, int done, int total, const QString &folder) {
  LabFiles->setText(QStringLiteral("%1 of %2 files read%3")
                        .arg(done)
                        .arg(total)
                        .arg(walking ? QStringLiteral(", looking for more...") : QString()));
  LabFolder->setText(MinimizeName(folder, LabFolder->fontMetrics(), LabFolder->width()));
  // A range of 0..0 shows a busy bar while the total is not known.
  PBarFiles->setRange(0, walking ? 0 : qMax(1, total));
  PBarFiles->setValue(walking ? 0 : done);
}

void TfrmImport::AddLine(const QString &line) { Memo->appendPlainText(line); }

void TfrmImport::Finish(const QString &outcome) {
  running_ = false;
  AddLine(outcome);
  LabFolder->clear();
  ButCancel->setText("Close");
  ButCancel->setEnabled(true);
}

void TfrmImport::reject() {
  if (!running_) {
    QDialog::reject(); // closes, and so deletes, the window
    return;
  }
  if (OnCancel)
    OnCancel();
  ButCancel->setEnabled(false); // until the threads have stopped
}
