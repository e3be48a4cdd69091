#include "audio/Progress.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <climits>

#include "audio/Sndtools.h"
#include "platform/ui/Fonts.h"

TfrmProgress *frmProgress = nullptr;

TByteBar::TByteBar(QWidget *parent) : QProgressBar(parent) {
  setRange(0, 0);
  setTextVisible(false);
}

void TByteBar::SetMaxBytes(qint64 bytes) {
  max_ = qMax<qint64>(0, bytes);
  shift_ = 0;
  while ((max_ >> shift_) > INT_MAX)
    ++shift_;
  // A bar whose range is 0..0 shows a busy pattern; an empty job shows empty.
  setRange(0, qMax(1, int(max_ >> shift_)));
  SetBytes(0);
}

void TByteBar::SetBytes(qint64 bytes) {
  bytes_ = qBound<qint64>(0, bytes, max_);
  setValue(int(bytes_ >> shift_));
}

TfrmProgress::TfrmProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
  frmProgress = this;
  setWindowTitle("Operation Progress");
  setFixedSize(441, 335);
  setFont(FormFont());
  // The converter or ripper that started the batch is hidden while it runs:
  // this window is then the only one that takes input.
  setWindowModality(Qt::ApplicationModal);

  Memo = new QPlainTextEdit(this);
  Memo->setGeometry(8, 8, 425, 209);
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto label = [this](const QString &text, int x, int y, int w, Qt::Alignment align) {
    auto *l = new QLabel(text, this);
    l->setGeometry(x, y, w, 16);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
  };
  label("Current Progress...", 8, 224, 110, Qt::AlignLeft);
  LabCurSoFar = label("00:00", 120, 224, 65, Qt::AlignLeft);
  LabCurTotal = label("00:00", 360, 224, 73, Qt::AlignRight);
  PBCurrent = new TByteBar(this);
  PBCurrent->setGeometry(8, 240, 425, 17);
  label("Total Progress...", 8, 264, 110, Qt::AlignLeft);
  LabTotSoFar = label("00:00", 120, 264, 65, Qt::AlignLeft);
  LabTotTotal = label("00:00", 360, 264, 73, Qt::AlignRight);
  PBTotal = new TByteBar(this);
  PBTotal->setGeometry(8, 280, 425, 17);

  ButCancel = new QPushButton("Cancel", this);
  ButCancel->setGeometry(183, 304, 75, 25);
  ButCancel->setAutoDefault(false);
  connect(ButCancel, &QPushButton::clicked, this, &TfrmProgress::ButCancelClick);

  // Focus on a bar, so a stray Space or Enter does not press Cancel.
  PBCurrent->setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(PBCurrent);
}

TfrmProgress::~TfrmProgress() {
  if (frmProgress == this)
    frmProgress = nullptr;
}

void TfrmProgress::ButCancelClick() {
  if (Tools)
    Tools->Cancelled = true;
  hide();
}

void TfrmProgress::reject() { ButCancelClick(); }

void TfrmProgress::closeEvent(QCloseEvent *e) {
  e->ignore();
  ButCancelClick();
}

void TfrmProgress::ShowCentred() {
  if (QWidget *owner = parentWidget())
    move(owner->geometry().center() - rect().center());
  show();
  // Shown again, a window keeps its old place in the stack: without a window
  // manager it would open under the main window that the last batch raised.
  raise();
  activateWindow();
  PBCurrent->setFocus();
}

void TfrmProgress::AddLine(const QString &line) { Memo->appendPlainText(line); }
