// The main window's life: construction, hand-over receiving end, command line,
// error handler, placement across two starts.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "TestHelpers.h"
#include "app/Application.h"
#include "app/Main.h"
#include "settings/Regdata.h"

namespace {

TEST(MainWindow, LayoutAndMenus) {
  TTestModules m;
  ASSERT_NE(frmMain, nullptr);
  EXPECT_EQ(frmMain->width(), 768);
  EXPECT_EQ(frmMain->windowTitle(), "Korvane");
  EXPECT_TRUE(frmMain->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(frmMain->Tree->geometry(), QRect(20, 140, 728, frmMain->height() - 160));
  EXPECT_EQ(frmMain->ImgButExit->geometry(), QRect(728, 0, 20, 20));
  EXPECT_EQ(frmMain->QueList->geometry(), QRect(443, 5, 240, 90));

  auto items = [](QMenu *m) {
    QStringList l;
    for (QAction *a : m->actions())
      l << (a->isSeparator() ? "-" : a->text());
    return l;
  };
  EXPECT_EQ(items(frmMain->PopFiles),
            (QStringList{"Add Song to Playlist", "Import Folder...", "-", "Skin Color", "-", "Preferences", "Exit"}));
  EXPECT_EQ(items(frmMain->PopSkinColor),
            (QStringList{"Blue Skin (Default)", "Light Blue Skin", "Gray Skin", "Green Skin",
                         "Coral Skin"}));
  EXPECT_EQ(items(frmMain->PopUtilities),
            (QStringList{"CD Ripper", "-", "Convert MP3's To Wav's", "-", "Convert Wav's To MP3's", "-",
                         "Remove Missing Songs"}));
  EXPECT_EQ(items(frmMain->PopHelp), (QStringList{"About Korvane", "Help"}));
}

TEST(MainWindow, CardsAreKeyedOutsideTheirRoundedCorners) {
  TTestModules m;
  frmMain->show();
  QImage img = frmMain->grab().toImage();
  const QColor steel(0x46, 0x82, 0xB4);
  EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 128, 255)) << "the corner shows the key";
  EXPECT_EQ(img.pixelColor(5, 60), steel) << "the top card's interior";
  EXPECT_EQ(img.pixelColor(0, 60), QColor(Qt::black)) << "the trim outline";
  EXPECT_EQ(img.pixelColor(1, 60), QColor(192, 192, 192)) << "the silver inner outline";
  EXPECT_EQ(img.pixelColor(5, 300), steel) << "the bottom card's interior";
  QRegion mask = frmMain->mask();
  EXPECT_FALSE(mask.contains(QPoint(0, 0)));
  EXPECT_TRUE(mask.contains(QPoint(5, 60)));
  EXPECT_TRUE(mask.contains(QPoint(384, 300)));
}

// Real mouse input through the window, shaking by a few pixels as a click
// does: only the bare toolbar and the inner card frames move the window, every
// control keeps its press. Rows run in order: a finished drag leaves nothing
// behind for the next press.
TEST(MainWindow, OnlyTheToolbarBackgroundAndTheInnerFramesDragTheWindow) {
  TScriptedPrompts prompts;
  TTestModules m;
  frmMain->show();
  QWindow *window = frmMain->windowHandle();
  ASSERT_NE(window, nullptr);
  int plays = 0;
  QObject::connect(frmMain->ImgButPlay, &TImage::Clicked, [&] { ++plays; });
  auto centre = [](QWidget *w) { return w->rect().center(); };
  struct Case {
    const char *name;
    QWidget *widget;
    QPoint at; // in the widget
    bool drags;
  } cases[] = {
      {"toolbar background", frmMain->PToolBar, {300, 5}, true},
      {"Play picture", frmMain->ImgButPlay, centre(frmMain->ImgButPlay), false},
      {"top inner frame", frmMain->PBoxTInner, {4, 60}, true},
      {"position bar", frmMain->TrackPlay, centre(frmMain->TrackPlay), false},
      {"bottom inner frame", frmMain->PBoxBinner, {5, 200}, true},
      {"volume bar", frmMain->TrackVolume, centre(frmMain->TrackVolume), false},
      {"level meter", frmMain->PBarLeft, centre(frmMain->PBarLeft), false},
      {"time display", frmMain->PLed, {200, 10}, false},
  };
  const QPoint shake(4, 3);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    frmMain->move(100, 100);
    const QPoint start = frmMain->pos();
    const QPoint at = c.widget->mapTo(frmMain, c.at);
    QWidget *hit = frmMain->childAt(at);
    ASSERT_TRUE(hit == c.widget || c.widget->isAncestorOf(hit)) << "the point lies on it";
    const int playsBefore = plays;
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseMove(window, at + shake);
    EXPECT_EQ(frmMain->pos(), c.drags ? start + shake : start);
    // The mouse stays where it went, whether or not the window came along.
    QTest::mouseRelease(window, Qt::LeftButton, {}, at + shake - (frmMain->pos() - start));
    QTest::mouseMove(window, at);
    EXPECT_EQ(frmMain->pos(), c.drags ? start + shake : start) << "a move after the release";
    if (c.widget == frmMain->ImgButPlay)
      EXPECT_EQ(plays, playsBefore + 1) << "the click reaches the picture";
  }
}

TEST(MainWindow, MenuDialogsOpenCentredOnTheWindowAndAboutOnTheDesktop) {
  TScriptedPrompts prompts;
  TTestModules m;
  frmMain->show();
  frmMain->move(37, 51); // anywhere but the screen's centre
  const QPoint desktop = QGuiApplication::primaryScreen()->availableGeometry().center();
  struct Case {
    QAction *action;
    bool onDesktop;
  } cases[] = {{frmMain->ActionPrefs, false},         {frmMain->ActionCdRipper, false},
               {frmMain->ActionMp3ToWav, false},      {frmMain->ActionWavToMp3Blade, false},
               {frmMain->ActionAbout, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.action->text().toStdString());
    QPoint centre;
    WhenShown<QDialog>([&](QDialog *d) { centre = d->geometry().center(); });
    c.action->trigger();
    const QPoint want = c.onDesktop ? desktop : frmMain->geometry().center();
    // A frame margin of the test platform and half pixels may move it a little.
    EXPECT_LE((centre - want).manhattanLength(), 4) << centre.x() << "," << centre.y();
  }
}

TEST(MainWindow, HandOverReceivingEnd) {
  TScriptedPrompts prompts; // the fixture file is no audio: playing it reports an error
  TTestModules m;
  const QString song = m.temp.Path("Some Song.mp3");
  m.temp.WriteFile("Some Song.mp3", "x");
  struct Case {
    const char *name;
    quint32 tag;
    QString path;
    int result;
  } cases[] = {
      {"another tag", 7, song, 0},
      {"missing file", 3961, m.temp.Path("gone.mp3"), 0},
      {"a folder", 3961, m.temp.Path(""), 0},
      {"empty path", 3961, "", 0},
      {"an existing file", 3961, song, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    frmMain->SetQueueOn(false);
    EXPECT_EQ(frmMain->WMCopyData(c.tag, c.path.toUtf8()), c.result);
    EXPECT_EQ(frmMain->QueList->topLevelItemCount(), c.result);
    EXPECT_EQ(frmMain->QueueOn(), c.result == 1);
  }
  QTreeWidgetItem *entry = frmMain->QueList->topLevelItem(0);
  EXPECT_EQ(entry->text(0), "Some Song.mp3");
  EXPECT_EQ(entry->text(1), song);
  EXPECT_EQ(frmMain->QueList->currentItem(), entry);
}

TEST(MainWindow, CommandLineQueuesExistingFilesButNotTheProgram) {
  TTestModules m;
  for (const char *f : {"a.wav", "b.mp3", "c.wav", "korvane", "KORVANE"})
    m.temp.WriteFile(f, "x");
  frmMain->QueueCommandLine({m.temp.Path("a.wav"), m.temp.Path("missing.mp3"),
                             m.temp.Path("b.mp3"), m.temp.Path("korvane"),
                             m.temp.Path("KORVANE"), m.temp.Path("c.wav")},
                            m.temp.Path("korvane"));
  QStringList queued;
  for (int i = 0; i < frmMain->QueList->topLevelItemCount(); ++i)
    queued << frmMain->QueList->topLevelItem(i)->text(0);
  EXPECT_EQ(queued, (QStringList{"a.wav", "b.mp3", "KORVANE", "c.wav"}));
  EXPECT_EQ(frmMain->QueList->currentItem(), nullptr) << "nothing is selected or played";
  EXPECT_TRUE(frmMain->QueueOn());
}

TEST(MainWindow, PlacementSurvivesARestart) {
  TTempProgramDir dir;
  QDir().mkpath(dir.Path("Skins")); // the skin state is saved first, into Skins/
  {
    TTestModules m(dir.AppPath(), dir.SettingsFile());
    frmMain->show();
    frmMain->move(123, 77);
    frmMain->resize(768, 600);
    // A click on the close picture ends the program through the close sequence.
    QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, frmMain->ImgButExit->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, frmMain->ImgButExit->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(frmMain->ImgButExit, &press);
    QApplication::sendEvent(frmMain->ImgButExit, &release);
    EXPECT_FALSE(frmMain->isVisible());
  }
  TTestModules again(dir.AppPath(), dir.SettingsFile());
  EXPECT_EQ(frmMain->pos(), QPoint(123, 77));
  EXPECT_EQ(frmMain->size(), QSize(768, 600));
}

TEST(MainWindow, AnUnexpectedErrorShowsTheBoxAndEndsWithoutSaving) {
  TTempProgramDir dir;
  QDir().mkpath(dir.Path("Skins")); // so a save at close would succeed
  TScriptedPrompts prompts;
  TTestModules m(dir.AppPath(), dir.SettingsFile());
  frmMain->show();
  QTimer::singleShot(0, frmMain, [] { throw std::runtime_error("disk on fire"); });
  bool stillRunning = false;
  QTimer::singleShot(5000, [&] { stillRunning = true; QApplication::exit(1); });
  int rc = QApplication::exec(); // the error handler ends the loop
  EXPECT_FALSE(stillRunning);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].caption, "Application Error");
  EXPECT_EQ(prompts.shown[0].icon, TPrompts::IconError);
  EXPECT_EQ(prompts.shown[0].text,
            "There was an error in the application, Korvane will now close.\r\n"
            "Error Message: disk on fire");
  EXPECT_TRUE(frmMain->Terminating());
  frmMain->close(); // the window closing after the error saves nothing
  EXPECT_FALSE(QFile::exists(dir.SettingsFile()));
  EXPECT_FALSE(QFile::exists(dir.Path("Skins/skindata.dat")));
  EXPECT_EQ(prompts.shown.size(), 1u);
}

// A main window whose construction fails leaves no global behind, so the
// start-up error box does not reach through a half-built window.
TEST(MainWindow, AWindowThatFailsToBuildLeavesNoGlobalBehind) {
  struct TFirstBoxFails : TScriptedPrompts {
    bool failed = false;
    int MessageBox(QWidget *w, const QString &text, const QString &caption, Icon icon,
                   Buttons buttons) override {
      if (!std::exchange(failed, true))
        throw std::runtime_error("the box cannot be shown");
      return TScriptedPrompts::MessageBox(w, text, caption, icon, buttons);
    }
  } prompts;
  TTempProgramDir dir;
  // The library's warning about it is the first box, asked for while the window is built.
  QDir().mkpath(dir.Path("deflist.dat"));
  EXPECT_THROW(TModules(dir.AppPath(), dir.SettingsFile()), std::runtime_error);
  EXPECT_TRUE(prompts.failed);
  EXPECT_EQ(frmMain, nullptr);
  TApplication::HandleException(std::runtime_error("the start failed"));
  EXPECT_EQ(prompts.BoxCaptions(), QStringList{"Korvane"}) << "the plain start-up box";
}

TEST(MainWindow, AFailedSkinSaveAtCloseEndsBeforeThePlacementIsSaved) {
  TTempProgramDir dir;
  dir.WriteFile("Skins", "a file where the skins folder should be");
  TScriptedPrompts prompts;
  TTestModules m(dir.AppPath(), dir.SettingsFile());
  frmMain->show();
  QTimer::singleShot(0, frmMain, [] { frmMain->close(); });
  QTimer::singleShot(5000, [] { QApplication::exit(1); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_EQ(prompts.BoxCaptions(), QStringList{"Application Error"});
  EXPECT_FALSE(QFile::exists(dir.SettingsFile())) << "no placement saved";
}

} // namespace
