// The engine alone: the display contract it keeps on the controls it was
// handed, its time texts and error names.
#include <QCoreApplication>
#include <QTimer>
#include <functional>

#include "PlayerFixture.h"

namespace {

TEST(EngineTexts, TimeTextsAndErrorNames) {
  struct Time {
    double seconds;
    const char *text;
  } times[] = {{0, "00:00"},      {59.5, "00:59"},     {61, "01:01"},       {120, "02:00"},
               {3599.9, "59:59"}, {6000, "100:00"},    {12654.2, "210:54"}};
  for (const Time &t : times)
    EXPECT_EQ(TTools::TimeText(t.seconds), t.text) << t.seconds;

  struct Name {
    int code;
    const char *shortName, *longName;
  } names[] = {
      {5, "BASS_ERROR_HANDLE", "BASS_ERROR_HANDLE"}, {4, "BASS_ERROR_BUFLOST", "BASS_ERROR_BUFLOST"},
      {9, "BASS_ERROR_START", "BASS_ERROR_START"},    {29, "BASS_ERROR_NOHW", "BASS_ERROR_NOHW"},
      {38, "BASS_ERROR_DECODE", "BASS_ERROR_DECODE"}, {-1, "", "BASS_ERROR_UNKNOWN"},
      {2, "", "BASS_ERROR_FILEOPEN"},                 {41, "", "BASS_ERROR_FILEFORM"},
      {42, "", "BASS_ERROR_SPEAKER"},                 {3, "", ""},
      {0, "", ""},
  };
  for (const Name &n : names) {
    EXPECT_EQ(TTools::ShortErrorName(n.code), n.shortName) << n.code;
    EXPECT_EQ(TTools::LongErrorName(n.code), n.longName) << n.code;
  }
}

TEST_F(EngineTest, ASongPlaysToItsEndAndTheDisplayFollows) {
  EXPECT_EQ(Tools->OutputDevice, 0) << "no sound output here: the silent device";
  EXPECT_TRUE(Boxes().isEmpty()) << "the fallback says nothing";
  EXPECT_EQ(Display(), kIdle);

  Tools->PlayFile(Song("a.wav", 2.0), "Song A");
  EXPECT_EQ(Display(), (TDisplay{"00:00", "00:02", "Song A", 0, true, true, 0, 0}));
  EXPECT_EQ(Tools->Display.Bar->maximum(), 2 * 176400);

  ASSERT_TRUE(WaitFor(500, [] { return Tools->Display.Left->value() > 0; }));
  WaitFor(100);
  EXPECT_NEAR(Tools->Display.Left->value(), 16384, 800) << "the left channel's level";
  EXPECT_NEAR(Tools->Display.Right->value(), 8192, 400) << "the right channel's level";
  // As shown: lime up to the level (half of the 200 pixels), black beyond.
  const QImage meter = modules.display.LeftHolder->grab().toImage();
  const QColor filled = meter.pixelColor(50, 7), empty = meter.pixelColor(150, 7);
  EXPECT_TRUE(filled.green() > 200 && filled.red() < 60 && filled.blue() < 60) << filled.name().toStdString();
  EXPECT_EQ(empty, QColor(Qt::black));

  // The first position tick, about a second in.
  ASSERT_TRUE(WaitFor(1600, [] { return Tools->PlayPosition > 0; }));
  const double at = double(Tools->PlayPosition) / 176400;
  EXPECT_GT(at, 0.85);
  EXPECT_LT(at, 1.5);
  EXPECT_EQ(Tools->Display.Position->text(), TTools::TimeText(at));
  EXPECT_EQ(Tools->Display.Bar->value(), Tools->PlayPosition);

  // The end is reported, and the display is idle by the time anyone hears it.
  TDisplay atEnd{"not reported"};
  QObject::connect(Tools, &TTools::SongEnded, Tools, [&] { atEnd = Display(); });
  ASSERT_TRUE(WaitFor(5000, [&] { return atEnd.position != "not reported"; }));
  EXPECT_EQ(atEnd, kIdle);
  EXPECT_EQ(Display(), kIdle);
  EXPECT_FALSE(Tools->IsPlaying());
  EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(EngineTest, ATickWhilePausedOrStoppedShowsEmptyMeters) {
  Tools->PlayFile(Song("a.wav", 3.0), "A");
  const std::function<void()> halts[] = {[] { Tools->Pause(); },
                                         [] { Tools->Stop(); }};
  for (const auto &halt : halts) {
    Tools->Play();
    ASSERT_TRUE(WaitFor(500, [] { return Tools->Display.Left->value() > 0; }));
    halt();
    Tools->UpdateLevelMeters(); // one already due when the song halted
    EXPECT_EQ(Tools->Display.Left->value(), 0);
    EXPECT_EQ(Tools->Display.Right->value(), 0);
  }
}

TEST_F(EngineTest, TheNextTickUndoesAPaletteChangeOnTheMeters) {
  Tools->UpdateLevelMeters();
  for (TLevelMeter *bar : {Tools->Display.Left, Tools->Display.Right}) {
    QPalette p = bar->palette();
    p.setColor(QPalette::Highlight, Qt::red);
    p.setColor(QPalette::Window, Qt::white);
    bar->setPalette(p);
  }
  Tools->UpdateLevelMeters();
  for (const TLevelMeter *bar : {Tools->Display.Left, Tools->Display.Right})
    EXPECT_EQ(MeterLook(bar), "#00ff00 on #000000/#000000");
}

TEST_F(EngineTest, CallsNestedInTheLevelPumpFindAConsistentPlayer) {
  const QString a = Song("a.wav", 3.0), b = Song("b.wav", 3.0);
  Tools->PlayFile(a, "A");
  WaitFor(100);
  // Ticks and clicks that run inside the level tick's pump: one replaces the
  // stream, one asks for the levels again, one stops.
  QTimer::singleShot(0, [&] { Tools->PlayFile(b, "B"); });
  QTimer::singleShot(0, [&] { Tools->UpdateLevelMeters(); });
  Tools->UpdateLevelMeters();
  EXPECT_EQ(Tools->Display.File->text(), "B");
  EXPECT_TRUE(Tools->IsPlaying());
  Tools->UpdateLevelMeters();

  QTimer::singleShot(0, [&] { Tools->Stop(); });
  Tools->UpdateLevelMeters();
  EXPECT_EQ(Display(), kIdle);
  Tools->UpdateLevelMeters();
  EXPECT_EQ(Display(), kIdle) << "a tick after the stop finds the stream stopped";
  EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(EngineTest, WithNoDisplayHandedTheEnginePlaysOnAndShowsNothing) {
  const TDisplay shown = Display();
  const TPlayerDisplay display = Tools->Display;
  Tools->Display = {};
  bool ended = false;
  QObject::connect(Tools, &TTools::SongEnded, Tools, [&] { ended = true; });
  Tools->PlayFile(Song("a.wav", 0.3), "A");
  EXPECT_TRUE(Tools->IsPlaying());
  Tools->UpdatePosition();
  Tools->UpdateLevelMeters();
  Tools->Pause();
  Tools->Play();
  EXPECT_TRUE(WaitFor(3000, [&] { return ended; }));
  Tools->PlayFile(Path("missing.wav"), "Gone");
  EXPECT_EQ(Boxes(), QStringList{"Process Error"});
  EXPECT_EQ(prompts.shown.back().owner, nullptr);
  Tools->Display = display;
  EXPECT_EQ(Display(), shown) << "nothing was written";
}

} // namespace
