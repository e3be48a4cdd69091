// Transport and now-playing display of the main window.
#include <QEvent>
#include <QProxyStyle>
#include <QShortcut>

#include "app/Main.h"
#include "audio/Sndtools.h"
#include "platform/ui/WindowCover.h"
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

} // namespace

void TfrmMain::InitPlayer() {
  auto *seekStyle = new TSeekBarStyle; // over the application's style, which it does not own
  seekStyle->setParent(TrackPlay);
  TrackPlay->setStyle(seekStyle);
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
  // An error halts the queue before its box shows; a batch's end brings the
  // window back in front of whatever was under its progress window.
  connect(Tools, &TTools::ErrorReported, this, [this] { SetQueueOn(false); });
  connect(Tools, &TTools::BatchEnded, this, &TfrmMain::BringToFront);
  // Wholly covered, the window shows nothing: the ticks rest as when it is
  // minimised, and what went on meanwhile shows when it comes back.
  connect(new TWindowCover(this), &TWindowCover::CoveredChanged, this, [this](bool covered) {
    covered_ = covered;
    ShownChanged();
  });
  InitKeys();
}

void TfrmMain::InitKeys() {
  // Anywhere in the window; a text box still takes the characters typed in it.
  auto key = [this](std::initializer_list<QKeySequence> keys, std::function<void()> act) {
    for (const QKeySequence &k : keys)
      connect(new QShortcut(k, this, nullptr, nullptr, Qt::WindowShortcut), &QShortcut::activated,
              this, act);
  };
  key({Qt::Key_Space}, [this] {
    if (Tools->IsPlaying())
      ActionPauseExecute();
    else
      ActionPlayExecute();
  });
  key({Qt::CTRL | Qt::Key_Left}, [this] { PlayQueueStep(-1); });
  key({Qt::CTRL | Qt::Key_Right}, [this] { PlayQueueStep(1); });
  // The bar is inverted: its position is 100 - volume.
  key({Qt::Key_Plus, Qt::Key_Equal},
      [this] { TrackVolume->setValue(TrackVolume->value() - VolumeStep); });
  key({Qt::Key_Minus}, [this] { TrackVolume->setValue(TrackVolume->value() + VolumeStep); });
}

TPlayerDisplay TfrmMain::PlayerDisplay() {
  return {this,     LabPosition, LabLength, LabFile,  TrackPlay,
          &SeekOnChange, PBarLeft, PBarRight, PlayTimer, VisTimer, &covered_};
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
