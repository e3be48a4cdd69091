// Transport, now-playing display and the play queue of the main window. The
// queue follows the engine's reports: it starts the next entry when a song
// ends, hands the engine the entry to join without a gap, and moves its
// selection when that join happens.
#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionProgressBar>
#include <QScopedValueRollback>

#include "app/Main.h"
#include "audio/Sndtools.h"
#include "platform/base/FileExists.h"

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

// The level meters: a flat bar in the palette's highlight colour on its base
// colour, as a smooth classic progress bar is drawn. The meters change 50
// times a second, so each change costs as little as it can: the bar covers
// every pixel itself (opaque), so nothing beneath it is redrawn, and a new
// level repaints only where it moves the bar's end by a pixel.
class TMeterStyle : public QProxyStyle {
public:
  void polish(QWidget *widget) override {
    QProxyStyle::polish(widget); // which clears the attribute on progress bars
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
  }
  int pixelMetric(PixelMetric metric, const QStyleOption *option,
                  const QWidget *widget) const override {
    if (metric == PM_ProgressBarChunkWidth)
      return 1;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
  QRect subElementRect(SubElement element, const QStyleOption *option,
                       const QWidget *widget) const override {
    if (element == SE_ProgressBarGroove || element == SE_ProgressBarContents)
      return option->rect;
    return QProxyStyle::subElementRect(element, option, widget);
  }
  void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                   const QWidget *widget) const override {
    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
    if (element != CE_ProgressBar || !bar) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    const QRect r = bar->rect;
    const qint64 span = qint64(bar->maximum) - bar->minimum;
    const qint64 done = qBound<qint64>(0, qint64(bar->progress) - bar->minimum, span);
    const int filled = span > 0 ? int(done * r.width() / span) : 0;
    painter->fillRect(r.x(), r.y(), filled, r.height(), bar->palette.color(QPalette::Highlight));
    painter->fillRect(r.x() + filled, r.y(), r.width() - filled, r.height(),
                      bar->palette.color(QPalette::Base));
  }
};

// A level meter's bar. It never shows its text, yet the bar asks for it each
// time it checks or paints a new level, 50 times a second, and the stock text
// formats three numbers through the system locale. It also remembers whether
// its colours still hold, so the tick need not read the palette back.
class TMeterBar : public QProgressBar {
public:
  using QProgressBar::QProgressBar;
  QString text() const override { return {}; }
  bool dressed = false;

protected:
  void changeEvent(QEvent *e) override {
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange)
      dressed = false;
    QProgressBar::changeEvent(e);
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
  auto *meterStyle = new TMeterStyle;
  meterStyle->setParent(this);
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

QProgressBar *TfrmMain::NewMeter(QWidget *parent) { return new TMeterBar(parent); }

void TfrmMain::DressMeter(QProgressBar *bar) {
  // The engine calls this every 20 ms: a meter's palette is looked at again
  // only after a palette or style change, and set only when that change
  // undid the colours, since setting it restyles the bar.
  auto *meter = dynamic_cast<TMeterBar *>(bar);
  if (meter && meter->dressed)
    return;
  static const QColor lime(0, 255, 0), black(0, 0, 0);
  QPalette p = bar->palette();
  if (p.color(QPalette::Highlight) != lime || p.color(QPalette::Base) != black ||
      p.color(QPalette::Window) != black) {
    p.setColor(QPalette::Highlight, lime);
    p.setColor(QPalette::Base, black);
    p.setColor(QPalette::Window, black);
    bar->setPalette(p);
  }
  if (meter)
    meter->dressed = true; // after the palette change it announced
}
