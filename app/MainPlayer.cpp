// Transport, now-playing display and the play queue of the main window. The
// queue follows the engine's reports: it starts the next entry when a song
// ends, hands the engine the entry to join without a gap, and moves its
// selection when that join happens.
#include <QEvent>
#include <QProxyStyle>
#include <QScopedValueRollback>

#include "app/Main.h"
#include "audio/Sndtools.h"
#include "platform/base/FileExists.h"
#include "widgets/LevelMeter.h"

namespace {
// A left click in the position bar's groove moves the thumb to the clicked
// point, as a seek bar does; the plain slider steps a page (a few bytes).
class TSeekBarStyle : public QProxyStyle {
public:
  int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                QStyleHintReturn *returnData) const override {
    if (hint == SH_Slider_AbsoluteSetButtons)
      return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

int SelectedIndex(QTreeWidget *list) {
  const QList<QTreeWidgetItem *> sel = list->selectedItems();
  return sel.isEmpty() ? -1 : list->indexOfTopLevelItem(sel.first());
}
} // namespace

void TfrmMain::InitPlayer() {
  auto *seekStyle = new TSeekBarStyle; // over the application's style, which it does not own
  seekStyle->setParent(TrackPlay);
  TrackPlay->setStyle(seekStyle);
  QStyle *meterStyle = NewMeterStyle(this);
  PBarLeft->setStyle(meterStyle);
  PBarRight->setStyle(meterStyle);
  connect(ImgButReverse, &TImage::Clicked, this, &TfrmMain::ActionBackExecute);
  connect(ImgButPlay, &TImage::Clicked, this, &TfrmMain::ActionPlayExecute);
  connect(ImgButPause, &TImage::Clicked, this, &TfrmMain::ActionPauseExecute);
  connect(ImgButStop, &TImage::Clicked, this, &TfrmMain::ActionStopExecute);
  connect(ImgButForward, &TImage::Clicked, this, &TfrmMain::ActionForwardExecute);
  connect(TrackVolume, &QSlider::valueChanged, this, &TfrmMain::TrackVolumeChange);
  // A click, drag or wheel on the bar is the user's for certain: it seeks even
  // where the engine's last move left the guard cleared. Reported before the
  // value changes; the engine's own moves trigger no action.
  connect(TrackPlay, &QSlider::actionTriggered, this, [this] { SeekOnChange = true; });
  connect(TrackPlay, &QSlider::valueChanged, this, &TfrmMain::TrackPlayChange);
  connect(PlayTimer, &QTimer::timeout, this, &TfrmMain::PlayTimerTimer);
  connect(VisTimer, &QTimer::timeout, this, &TfrmMain::VisTimerTimer);
  connect(QueList, &QTreeWidget::itemDoubleClicked, this, [this] { QueListDblClick(); });
  // An error halts the queue before its box shows; a batch's end brings the
  // window back in front of whatever was under its progress window.
  connect(Tools, &TTools::ErrorReported, this, [this] { SetQueueOn(false); });
  connect(Tools, &TTools::BatchEnded, this, &TfrmMain::BringToFront);
  // Once everyone has heard of the end.
  connect(Tools, &TTools::SongEnded, this, &TfrmMain::PostQueueAdvance);
  // Connected before anyone else (the media controls): the selection has
  // moved to the joined entry when they hear of the join.
  connect(Tools, &TTools::SongJoined, this, &TfrmMain::QueueSongJoined);
  Tools->NextSong = [this](QString *fileName, QString *caption) {
    return NextQueueEntry(fileName, caption);
  };
  // A click on another entry makes the one after it the next to play.
  connect(QueList, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!joining_)
      Tools->DropNextSong();
  });
}

TPlayerDisplay TfrmMain::PlayerDisplay() {
  return {this,      LabPosition, LabLength, LabFile,  TrackPlay, &SeekOnChange,
          PBarLeft, PBarRight,   PlayTimer, VisTimer};
}

// --- transport ---

void TfrmMain::ActionPlayExecute() {
  Tools->Play();
  SetQueueOn(true);
}

void TfrmMain::ActionPauseExecute() {
  Tools->Pause();
  SetQueueOn(false);
}

void TfrmMain::ActionStopExecute() {
  Tools->Stop();
  SetQueueOn(false);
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

void TfrmMain::hideEvent(QHideEvent *e) {
  QWidget::hideEvent(e);
  ShownChanged();
}

void TfrmMain::changeEvent(QEvent *e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange)
    ShownChanged();
}

void TfrmMain::ShownChanged() {
  if (!Tools)
    return;
  Tools->UpdateDisplayTimers();
  // What went on unseen shows at once.
  if (PlayTimer->isActive())
    Tools->UpdatePosition();
}

// --- play queue ---

void TfrmMain::SetQueueOn(bool on) {
  queueOn_ = on;
  if (on)
    PostQueueAdvance();
  else
    Tools->DropNextSong(); // nothing follows the song now
}

// After the current command: entries appended one by one start at the first.
void TfrmMain::PostQueueAdvance() {
  if (advancePosted_)
    return;
  advancePosted_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        advancePosted_ = false;
        if (queueOn_)
          PlayNextInQueue();
      },
      Qt::QueuedConnection);
}

void TfrmMain::AppendToQueue(const QString &caption, const QString &path) {
  new QTreeWidgetItem(QueList, QStringList{caption, path});
  SetQueueOn(true);
  Tools->PrepareNextSong(); // the playing song may have got a successor
}

void TfrmMain::PlayNextInQueue() {
  // An advance can arrive nested in a pump while an error box of this very
  // advance is open: one advance at a time.
  if (inQueueAdvance_)
    return;
  const QScopedValueRollback<bool> busy(inQueueAdvance_, true);
  const int count = QueList->topLevelItemCount();
  // Once round the queue at most, the step past the end included: a queue of
  // missing files is walked once, not for ever.
  for (int step = 0; step <= count && !Tools->IsPlaying(); ++step) {
    const int i = SelectedIndex(QueList);
    if (i + 1 >= count) {
      // Past the last entry: nothing selected, so the next step starts at the top.
      QueList->clearSelection();
      QueList->setCurrentItem(nullptr);
      continue;
    }
    QTreeWidgetItem *next = QueList->topLevelItem(i + 1);
    QueList->setCurrentItem(next);
    const QString caption = next->text(0), path = next->text(1);
    if (!FileExists(path))
      continue; // passed over without a word
    Tools->PlayFile(path, caption);
    if (!queueOn_)
      break; // the engine reported an error: the queue halts on the entry
  }
}

bool TfrmMain::NextQueueEntry(QString *fileName, QString *caption) {
  const int i = SelectedIndex(QueList);
  if (!queueOn_ || i < 0 || i + 1 >= QueList->topLevelItemCount())
    return false; // the start over at the top is no join
  const QTreeWidgetItem *next = QueList->topLevelItem(i + 1);
  // A missing file is passed over at the song's end, as without a join.
  if (!FileExists(next->text(1)))
    return false;
  *caption = next->text(0);
  *fileName = next->text(1);
  return true;
}

void TfrmMain::QueueSongJoined() {
  const int i = SelectedIndex(QueList);
  if (i + 1 >= QueList->topLevelItemCount())
    return;
  const QScopedValueRollback<bool> joining(joining_, true);
  QueList->setCurrentItem(QueList->topLevelItem(i + 1));
}

void TfrmMain::PlayQueueStep(int step) {
  const int count = QueList->topLevelItemCount();
  if (count == 0)
    return;
  const int i = SelectedIndex(QueList);
  const int target = i < 0 ? (step > 0 ? 0 : count - 1) : ((i + step) % count + count) % count;
  QueList->setCurrentItem(QueList->topLevelItem(target));
  // On first: an entry that fails to start switches it off again.
  SetQueueOn(true);
  QueListDblClick();
}

void TfrmMain::QueListDblClick() {
  const QList<QTreeWidgetItem *> sel = QueList->selectedItems();
  if (sel.isEmpty())
    return;
  const QString caption = sel.first()->text(0), path = sel.first()->text(1);
  if (FileExists(path))
    Tools->PlayFile(path, caption);
}
