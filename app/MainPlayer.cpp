// Transport, now-playing display and the play queue of the main window.
#include <QScopedValueRollback>

#include "app/Main.h"
#include "audio/Sndtools.h"
#include "platform/FileExists.h"

namespace {
// Switching on a running timer keeps its beat: a click or a new entry must not
// put off a tick that is already due.
void Enable(QTimer *timer) {
  if (!timer->isActive())
    timer->start();
}

int SelectedIndex(QTreeWidget *list) {
  const QList<QTreeWidgetItem *> sel = list->selectedItems();
  return sel.isEmpty() ? -1 : list->indexOfTopLevelItem(sel.first());
}
} // namespace

void TfrmMain::InitPlayer() {
  connect(ImgButReverse, &TImage::Clicked, this, &TfrmMain::ActionBackExecute);
  connect(ImgButPlay, &TImage::Clicked, this, &TfrmMain::ActionPlayExecute);
  connect(ImgButPause, &TImage::Clicked, this, &TfrmMain::ActionPauseExecute);
  connect(ImgButStop, &TImage::Clicked, this, &TfrmMain::ActionStopExecute);
  connect(ImgButForward, &TImage::Clicked, this, &TfrmMain::ActionForwardExecute);
  connect(TrackVolume, &QSlider::valueChanged, this, &TfrmMain::TrackVolumeChange);
  connect(TrackPlay, &QSlider::valueChanged, this, &TfrmMain::TrackPlayChange);
  connect(PlayTimer, &QTimer::timeout, this, &TfrmMain::PlayTimerTimer);
  connect(VisTimer, &QTimer::timeout, this, &TfrmMain::VisTimerTimer);
  connect(QueTimer, &QTimer::timeout, this, &TfrmMain::QueTimerTimer);
  connect(QueList, &QTreeWidget::itemDoubleClicked, this, [this] { QueListDblClick(); });
}

// --- transport ---

void TfrmMain::ActionPlayExecute() {
  Tools->Play();
  Enable(QueTimer);
}

void TfrmMain::ActionPauseExecute() {
  Tools->Pause();
  QueTimer->stop();
}

void TfrmMain::ActionStopExecute() {
  Tools->Stop();
  QueTimer->stop();
}

void TfrmMain::ActionBackExecute() { Tools->StepBack(); }

void TfrmMain::ActionForwardExecute() { Tools->StepForward(); }

void TfrmMain::TrackVolumeChange() { Tools->SetVolume(100 - TrackVolume->value()); }

void TfrmMain::TrackPlayChange() {
  // The engine clears the flag before it moves the bar itself, so only the
  // user's moves seek.
  if (SeekOnChange)
    Tools->SeekTo(Tools->BarToBytes(TrackPlay->value()));
  SeekOnChange = true;
}

void TfrmMain::PlayTimerTimer() { Tools->UpdatePosition(); }

void TfrmMain::VisTimerTimer() { Tools->UpdateLevelMeters(); }

void TfrmMain::QueTimerTimer() { PlayNextInQueue(); }

// --- play queue ---

void TfrmMain::AppendToQueue(const QString &caption, const QString &path) {
  new QTreeWidgetItem(QueList, QStringList{caption, path});
  Enable(QueTimer);
}

void TfrmMain::PlayNextInQueue() {
  // A queue tick can arrive nested in the level tick's pump while an error
  // box of this very advance is open: one advance at a time.
  if (inQueueAdvance_)
    return;
  const int count = QueList->topLevelItemCount();
  if (count == 0 || Tools->IsPlaying())
    return;
  const int i = SelectedIndex(QueList);
  if (i + 1 >= count) {
    // Past the last entry: nothing selected, so the next tick starts at the top.
    QueList->clearSelection();
    QueList->setCurrentItem(nullptr);
    return;
  }
  QTreeWidgetItem *next = QueList->topLevelItem(i + 1);
  QueList->setCurrentItem(next);
  const QString caption = next->text(0), path = next->text(1);
  if (!FileExists(path))
    return; // passed over at the next tick
  const QScopedValueRollback<bool> busy(inQueueAdvance_, true);
  Tools->PlayFile(path, caption);
}

void TfrmMain::PlayQueueStep(int step) {
  const int count = QueList->topLevelItemCount();
  if (count == 0)
    return;
  const int i = SelectedIndex(QueList);
  const int target = i < 0 ? (step > 0 ? 0 : count - 1) : ((i + step) % count + count) % count;
  QueList->setCurrentItem(QueList->topLevelItem(target));
  QueListDblClick();
  Enable(QueTimer);
}

void TfrmMain::QueListDblClick() {
  const QList<QTreeWidgetItem *> sel = QueList->selectedItems();
  if (sel.isEmpty())
    return;
  const QString caption = sel.first()->text(0), path = sel.first()->text(1);
  if (FileExists(path))
    Tools->PlayFile(path, caption);
}
