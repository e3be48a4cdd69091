// The player in the main window: the transport, the meters as the window
// shows them, the seek guard, the error reports.
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>
#include <functional>
#include <xcb/xcb.h>
#include <map>

#include "PlayerFixture.h"
#include "app/Main.h"
#include "audio/Progress.h"

namespace {

// A left click at a point of a widget: press and release.
void Click(QWidget *w, const QPointF &at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QCoreApplication::sendEvent(w, &release);
}

TEST_F(PlayerTest, TheMetersLookTheSameBeforeTheFirstSongAsAfterIt) {
  frmMain->show(); // the skin is applied at the first showing
  for (const TLevelMeter *bar : {frmMain->PBarLeft, frmMain->PBarRight})
    EXPECT_EQ(MeterLook(bar), "#00ff00 on #000000/#000000") << "lime on black, empty";
  Tools->PlayFile(Song("a.wav", 2.0), "Song A");
  ASSERT_TRUE(WaitFor(500, [] { return frmMain->PBarLeft->value() > 0; }));
  frmMain->ActionStopExecute();
  EXPECT_EQ(Display(), kIdle);
  for (const TLevelMeter *bar : {frmMain->PBarLeft, frmMain->PBarRight})
    EXPECT_EQ(MeterLook(bar), "#00ff00 on #000000/#000000");
}

// Counts the paint events of the widgets it watches.
struct TPaintCounter : QObject {
  std::map<const QObject *, int> paints;
  bool eventFilter(QObject *o, QEvent *e) override {
    if (e->type() == QEvent::Paint)
      ++paints[o];
    return false;
  }
};

TEST_F(PlayerTest, ANewLevelRepaintsTheMeterAloneAndOnlyWhereItMovesTheBar) {
  TLevelMeter *bar = frmMain->PBarRight;
  ASSERT_TRUE(WaitFor(1000, [] { return frmMain->windowHandle() && frmMain->windowHandle()->isExposed(); }));
  bar->setValue(16384);
  QCoreApplication::processEvents();
  TPaintCounter counter;
  const QList<QWidget *> beneath{frmMain, frmMain->PToolBar, frmMain->PbRight};
  for (QWidget *w : beneath)
    w->installEventFilter(&counter);
  bar->installEventFilter(&counter);
  // A pixel of the 202 is 32768 / 202, some 162.
  const struct {
    int level;
    bool repaints;
  } steps[] = {{16384 + 100, false}, {16384 + 300, true}, {16384 + 250, false},
               {30000, true},        {0, true},           {0, false}};
  for (const auto &step : steps) {
    counter.paints.clear();
    bar->setValue(step.level);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), step.level);
    EXPECT_EQ(counter.paints[bar], step.repaints ? 1 : 0) << step.level;
    for (QWidget *w : beneath)
      EXPECT_EQ(counter.paints[w], 0) << step.level << ": nothing beneath the bar is redrawn";
  }
}

// What the screen shows of a meter's holder: the pixels the meter's repaints
// left in the window, not a fresh paint of it.
QImage Shown(QWidget *holder) {
  const QPoint at = holder->mapToGlobal(QPoint(0, 0));
  return holder->screen()->grabWindow(0, at.x(), at.y(), holder->width(), holder->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// A classic smooth progress bar at `level` of 0..32768 seen through its holder:
// one pixel larger than the holder on every side, lime as far as it is filled,
// black after.
QImage Expected(QSize holder, int level) {
  const int filled = int(qint64(level) * (holder.width() + 2) / 32768);
  QImage img(holder, QImage::Format_RGB32);
  for (int y = 0; y < holder.height(); ++y)
    for (int x = 0; x < holder.width(); ++x)
      img.setPixel(x, y, x + 1 < filled ? qRgb(0, 255, 0) : qRgb(0, 0, 0));
  return img;
}

TEST_F(PlayerTest, TheMetersShowEachLevelAsAProgressBarWouldAfterAnyRunOfLevels) {
  frmMain->show();
  ASSERT_TRUE(WaitFor(1000, [] { return frmMain->windowHandle() && frmMain->windowHandle()->isExposed(); }));
  // Up, down, to both ends and back, a pixel's step and none: each repaint
  // covers only the strip that moved, so what is shown must still be whole.
  for (int level : {16384, 20000, 5000, 32768, 0, 12345, 12345 + 100, 12345 + 300, 29999}) {
    frmMain->PBarLeft->setValue(level);
    frmMain->PBarRight->setValue(32768 - level);
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(frmMain->PbLeft), Expected(frmMain->PbLeft->size(), level)) << level;
    EXPECT_EQ(Shown(frmMain->PbRight), Expected(frmMain->PbRight->size(), 32768 - level)) << level;
  }
}

// On an X server: wholly covered by another client's window, the main
// window's ticks rest while the song plays on; uncovered, they run again.
TEST_F(PlayerTest, WhollyCoveredTheTicksRestAndTheSongPlaysOn) {
  if (!OnXServer()) {
    RunThisTestOnXServer();
    return;
  }
  ASSERT_TRUE(WaitFor(5000, [] { return frmMain->windowHandle()->isExposed(); }));
  Tools->PlayFile(Song("a.wav", 5.0), "A");
  ASSERT_TRUE(frmMain->VisTimer->isActive());

  xcb_connection_t *c = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(c));
  const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t cover = xcb_generate_id(c);
  const uint32_t values[] = {screen->white_pixel, 1}; // background, override-redirect
  xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, screen->root, 0, 0, screen->width_in_pixels,
                    screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(c, cover);
  xcb_flush(c);
  EXPECT_TRUE(WaitFor(5000, [] {
    return !frmMain->VisTimer->isActive() && !frmMain->PlayTimer->isActive();
  })) << "the ticks go on under the cover";
  WaitFor(300);
  EXPECT_TRUE(Tools->IsPlaying()) << "the song stopped";

  xcb_unmap_window(c, cover);
  xcb_flush(c);
  EXPECT_TRUE(WaitFor(5000, [] {
    return frmMain->VisTimer->isActive() && frmMain->PlayTimer->isActive();
  })) << "uncovered, the ticks stay off";
  xcb_disconnect(c);
}

TEST_F(PlayerTest, PauseFreezesStopClearsAndPlayGoesOn) {
  // Nothing opened: the transport does nothing but switch the queue.
  frmMain->ActionPlayExecute();
  EXPECT_EQ(Display(), kIdle);
  EXPECT_TRUE(frmMain->QueueOn());
  frmMain->ActionPauseExecute();
  EXPECT_FALSE(frmMain->QueueOn());
  frmMain->ActionStopExecute();
  frmMain->ActionBackExecute();
  frmMain->ActionForwardExecute();
  EXPECT_EQ(Display(), kIdle);

  Tools->PlayFile(Song("a.wav", 3.0), "A");
  frmMain->SetQueueOn(true);
  ASSERT_TRUE(WaitFor(1600, [] { return Tools->PlayPosition > 0; }));
  WaitFor(100);
  frmMain->ActionPauseExecute();
  const TDisplay paused = Display();
  EXPECT_EQ(paused, (TDisplay{paused.position, "00:03", "A", paused.bar, false, false, 0, 0}));
  EXPECT_EQ(paused.position, TTools::TimeText(double(Tools->PlayPosition) / 176400));
  EXPECT_GT(paused.bar, 0);
  EXPECT_FALSE(frmMain->QueueOn()) << "a paused player does not advance the queue";
  EXPECT_FALSE(Tools->IsPlaying());
  WaitFor(1100);
  EXPECT_EQ(Display(), paused) << "frozen";
  const qint64 pausedAt = AudioLib::ChannelPositionBytes(Tools->PlayStream);

  frmMain->ActionPlayExecute();
  EXPECT_TRUE(frmMain->PlayTimer->isActive() && frmMain->VisTimer->isActive());
  EXPECT_TRUE(frmMain->QueueOn());
  Tools->UpdatePosition();
  EXPECT_NEAR(double(Tools->PlayPosition), double(pausedAt), 176400 / 10) << "goes on where it stood";

  frmMain->ActionStopExecute();
  EXPECT_EQ(Display(), kIdle) << "stop clears at once";
  EXPECT_FALSE(frmMain->QueueOn());
  frmMain->ActionPlayExecute();
  ASSERT_TRUE(Tools->IsPlaying()) << "after stop, play starts the song again";
  Tools->UpdatePosition();
  EXPECT_LT(Tools->PlayPosition, 176400 / 5);
  EXPECT_EQ(frmMain->LabPosition->text(), "00:00");
  EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(PlayerTest, TheDisplayRefreshesOnlyWhileTheWindowCanBeSeen) {
  auto timers = [] { return std::pair{frmMain->PlayTimer->isActive(), frmMain->VisTimer->isActive()}; };
  Tools->PlayFile(Song("a.wav", 4.0), "A");
  EXPECT_EQ(timers(), std::pair(true, true));
  struct Step {
    const char *name;
    std::function<void()> act;
    bool running;
  } steps[] = {
      {"hidden", [] { frmMain->hide(); }, false},
      {"shown again", [] { frmMain->show(); }, true},
      {"minimised", [] { frmMain->showMinimized(); }, false},
      {"restored", [] { frmMain->showNormal(); }, true},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    QCoreApplication::processEvents();
    EXPECT_EQ(timers(), std::pair(s.running, s.running));
  }
  frmMain->hide();
  Tools->SeekTo(2 * 176400);
  frmMain->show();
  EXPECT_EQ(frmMain->LabPosition->text(), "00:02") << "what went on unseen shows at once";
  frmMain->ActionPauseExecute();
  frmMain->hide();
  frmMain->show();
  EXPECT_EQ(timers(), std::pair(false, false)) << "nothing plays: shown, the display stays still";
}

TEST_F(PlayerTest, BackAndForwardStepATwentiethOnlyWhilePlaying) {
  Tools->PlayFile(Song("a.wav", 4.0), "A");
  const qint64 step = 4 * 176400 / 20;
  Tools->UpdatePosition();
  const qint64 start = Tools->PlayPosition;
  frmMain->ActionBackExecute(); // inside the first twentieth: refused, nothing moves
  EXPECT_NEAR(double(Tools->PlayPosition), double(start), 176400 / 20);

  frmMain->ActionForwardExecute();
  frmMain->ActionForwardExecute();
  EXPECT_NEAR(double(Tools->PlayPosition), double(start + 2 * step), 176400 / 20);
  frmMain->ActionBackExecute();
  EXPECT_NEAR(double(Tools->PlayPosition), double(start + step), 176400 / 20);
  EXPECT_EQ(frmMain->TrackPlay->value(), Tools->BytesToBar(Tools->PlayPosition));

  frmMain->ActionPauseExecute();
  Tools->UpdatePosition();
  const qint64 at = Tools->PlayPosition;
  frmMain->ActionForwardExecute();
  frmMain->ActionBackExecute();
  Tools->SeekTo(0);
  Tools->UpdatePosition();
  EXPECT_EQ(Tools->PlayPosition, at) << "paused: no step, no seek";
}

// Before the first tick of a new start, a step counts from the song's start,
// not from where the last song stood.
TEST_F(PlayerTest, BackAndForwardRightAfterAStartCountFromTheStart) {
  const QString a = Song("a.wav", 20.0), b = Song("b.wav", 20.0);
  const qint64 second = 176400, step = 20 * second / 20;
  struct Case {
    const char *name;
    std::function<void()> start;
  } cases[] = {
      {"the next song after the last one ended", [&] {
         Tools->SeekTo(20 * second - second / 4);
         ASSERT_TRUE(WaitFor(3000, [] { return !Tools->IsPlaying(); }));
         Tools->UpdatePosition(); // the tick that finds the end
         Tools->PlayFile(b, "B");
       }},
      {"Stop then Play", [] {
         frmMain->ActionStopExecute();
         frmMain->ActionPlayExecute();
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Tools->PlayFile(a, "A");
    Tools->SeekTo(15 * second);
    c.start();
    frmMain->ActionForwardExecute();
    EXPECT_NEAR(double(Tools->PlayPosition), double(step), second / 2);
  }
}

TEST_F(PlayerTest, OnlyTheUsersMovesOfThePositionBarSeek) {
  Tools->PlayFile(Song("a.wav", 3.0), "A");
  QSlider *bar = frmMain->TrackPlay;
  Tools->UpdatePosition();
  // The engine's move did not change the bar: the flag stays cleared and the
  // user's first move is not yet taken for a seek.
  frmMain->SeekOnChange = false;
  bar->setValue(2 * 176400);
  EXPECT_TRUE(frmMain->SeekOnChange);
  EXPECT_LT(AudioLib::ChannelPositionBytes(Tools->PlayStream), 176400);
  bar->setValue(2 * 176400 + 400);
  EXPECT_NEAR(double(Tools->PlayPosition), 2.0 * 176400 + 400, 176400 / 20) << "the second move seeks";
  EXPECT_EQ(frmMain->LabPosition->text(), "00:02");

  frmMain->ActionPauseExecute();
  const qint64 at = AudioLib::ChannelPositionBytes(Tools->PlayStream);
  bar->setValue(176400 / 2);
  EXPECT_EQ(bar->value(), 176400 / 2) << "the thumb moves";
  EXPECT_EQ(AudioLib::ChannelPositionBytes(Tools->PlayStream), at) << "but nothing seeks while paused";
  frmMain->ActionPlayExecute();
  Tools->UpdatePosition();
  EXPECT_NEAR(double(bar->value()), double(at), 176400 / 10) << "the next update puts it back";
}

TEST_F(PlayerTest, AClickInThePositionBarsGrooveSeeksToThatPoint) {
  Tools->PlayFile(Song("a.wav", 8.0), "A");
  QSlider *bar = frmMain->TrackPlay;
  Tools->UpdatePosition(); // the engine's move left the guard cleared: a click seeks all the same
  for (double fraction : {0.75, 0.25, 0.5}) {
    SCOPED_TRACE(fraction);
    Click(bar, {bar->width() * fraction, bar->height() / 2.0});
    const double seconds = double(AudioLib::ChannelPositionBytes(Tools->PlayStream)) / 176400;
    EXPECT_NEAR(seconds, 8.0 * fraction, 8.0 * 0.05) << "the clicked point, give or take the thumb";
    EXPECT_EQ(frmMain->LabPosition->text(), TTools::TimeText(double(Tools->PlayPosition) / 176400));
  }
}

TEST_F(PlayerTest, TheVolumeBarIsUpsideDown) {
  EXPECT_EQ(frmMain->TrackVolume->value(), 100 - Tools->GetVolume());
  for (auto [bar, volume] : {std::pair{0, 100}, {100, 0}, {30, 70}, {0, 100}}) {
    frmMain->TrackVolume->setValue(bar);
    EXPECT_EQ(Tools->GetVolume(), volume) << "bar at " << bar;
  }

  // Under the mouse: full volume is at the top, and the wheel turns it up.
  QSlider *bar = frmMain->TrackVolume;
  auto click = [bar](int y) { Click(bar, {bar->width() / 2.0, double(y)}); };
  struct Step {
    const char *name;
    std::function<void()> input;
    bool up;
  } steps[] = {
      {"a click near the top end", [&] { click(1); }, true},
      {"a click near the bottom end", [&] { click(bar->height() - 2); }, false},
      {"the wheel turned up", [&] {
         const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
         QWheelEvent wheel(at, bar->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
         QCoreApplication::sendEvent(bar, &wheel);
       }, true},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.name);
    bar->setValue(50);
    s.input();
    EXPECT_EQ(Tools->GetVolume() > 50, s.up) << Tools->GetVolume();
    EXPECT_NE(Tools->GetVolume(), 50);
  }
}

TEST_F(PlayerTest, ABrokenFileShowsTheProcessErrorAndLeavesThePlayerIdle) {
  const QString good = Song("good.wav", 3.0);
  const QByteArray wav = ReadBytes(good);
  QByteArray noise(100000, 0);
  quint32 x = 99;
  for (char &b : noise)
    b = char((x = x * 1103515245 + 12345) >> 24);
  struct Case {
    const char *name;
    QByteArray bytes; // null: no such file
    const char *why;
  } cases[] = {
      {"missing.mp3", QByteArray(), "file not found"},
      {"empty.mp3", QByteArray(""), "not a supported audio file"},
      {"notes.wav", "not audio at all\n", "not a supported audio file"},
      {"noise.mp3", noise, "not a supported audio file"},
      {"header.wav", wav.left(40), "damaged"},
      {"frames.mp3", QByteArray("\xFF\xFB\x90\x64") + noise.left(300), "damaged"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.isNull())
      WriteBytes(Path(c.name), c.bytes);
    Tools->PlayFile(good, "Good");
    frmMain->SetQueueOn(true);
    Tools->Cancelled = false;
    prompts.shown.clear();

    Tools->PlayFile(Path(c.name), c.name);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].caption, "Process Error");
    EXPECT_EQ(prompts.shown[0].text.toStdString(),
              ("There was an error in the process. Error Code: \r\n" + QString(c.why) + "\r\n" +
               Path(c.name))
                  .toStdString());
    EXPECT_EQ(prompts.shown[0].icon, TPrompts::IconError);
    EXPECT_FALSE(frmMain->QueueOn()) << "the queue halts";
    EXPECT_TRUE(Tools->Cancelled);
    EXPECT_EQ(Display(), kIdle) << "the song before was freed: nothing is shown as playing";
    EXPECT_FALSE(Tools->IsPlaying());
    frmMain->ActionPlayExecute(); // nothing to play, and no second box
    EXPECT_EQ(prompts.shown.size(), 1u);
  }

  // A cut WAV is still a WAV: what is there plays.
  WriteBytes(Path("cut.wav"), wav.left(44 + 176400));
  prompts.shown.clear();
  Tools->PlayFile(Path("cut.wav"), "Cut");
  EXPECT_TRUE(Boxes().isEmpty());
  EXPECT_EQ(frmMain->LabLength->text(), "00:01");
  EXPECT_TRUE(Tools->IsPlaying());
}

TEST_F(PlayerTest, SongsPast2To31BytesKeepTheirTrueLengthAndSeek) {
  // 3 h 30 min of 16-bit stereo 44100 Hz: 2 222 640 000 bytes.
  const qint64 bytes = qint64(12600) * 176400;
  WriteSilentWav(Path("long.wav"), bytes);
  Tools->PlayFile(Path("long.wav"), "Long");
  ASSERT_TRUE(Boxes().isEmpty());
  EXPECT_EQ(Tools->PlayLength, bytes);
  EXPECT_EQ(frmMain->LabLength->text(), "210:00");
  QSlider *bar = frmMain->TrackPlay;
  EXPECT_NEAR(double(Tools->BarToBytes(bar->maximum())), double(bytes), 4)
      << "the bar's range is scaled to fit";

  frmMain->SeekOnChange = true;
  bar->setValue(Tools->BytesToBar(qint64(10800) * 176400)); // 3 h
  EXPECT_EQ(frmMain->LabPosition->text(), "180:00");
  EXPECT_NEAR(double(Tools->PlayPosition), 10800.0 * 176400, 176400 / 10);
  EXPECT_TRUE(Tools->IsPlaying());
  frmMain->ActionForwardExecute(); // a twentieth: 10 min 30 s
  EXPECT_EQ(frmMain->LabPosition->text(), "190:30");
  EXPECT_NEAR(double(bar->value()), double(Tools->BytesToBar(Tools->PlayPosition)), 1);
}

TEST_F(PlayerTest, ABatchsEndBringsTheWindowBackToTheFront) {
  frmMain->showMinimized();
  Tools->RunJobs("Nothing to do");
  EXPECT_FALSE(frmProgress->isVisible());
  EXPECT_FALSE(frmMain->isMinimized());
}

} // namespace
