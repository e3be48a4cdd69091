// The two converter dialogs as a user drives them: the file list, the
// preview, the choices and "Convert Files Now", opened from the main window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include "ConvertFixture.h"
#include "Mp3Frames.h"
#include "app/Main.h"
#include "audio/PreviewButton.h"
#include "convert/Mp3towav.h"
#include "convert/Wavtomp3_blade.h"
#include "library/Playlist.h"
#include "platform/base/FileNames.h"

namespace {

using Dialogs = TConvertTestOf<TTestModules>;

QStringList Row(const QTreeWidget *list, int i) {
  const QTreeWidgetItem *it = list->topLevelItem(i);
  return {it->text(0), it->text(1), it->text(2)};
}

TEST_F(Dialogs, AddedFilesAreListedWithTheirLengths) {
  WriteSilentWav(Path("long.wav"), 176400LL * 3900);
  WriteSilentWav(Path("short.wav"), 176400 * 187 + 1000);
  WriteBytes(Path("bad.wav"), "not audio");
  TfrmWavToMp3 d;
  d.show();
  EXPECT_EQ(d.FileList->headerItem()->text(0), "Track");
  EXPECT_EQ(d.FileList->headerItem()->text(1), "Length");
  prompts.fileAnswers = {{}, {Path("long.wav"), Path("bad.wav"), Path("short.wav"), Path("long.wav")}};
  d.Button3->click(); // the picker cancelled: nothing
  EXPECT_EQ(d.FileList->topLevelItemCount(), 0);
  d.Button3->click();
  ASSERT_EQ(d.FileList->topLevelItemCount(), 4);
  EXPECT_EQ(Row(d.FileList, 0), QStringList({Path("long.wav"), "65 Min, 0 Sec", "687960000"}));
  EXPECT_EQ(Row(d.FileList, 1), QStringList({Path("bad.wav"), "0 Min, 0 Sec", "0"}));
  EXPECT_EQ(Row(d.FileList, 2), QStringList({Path("short.wav"), "3 Min, 7 Sec", "32987800"}));
  EXPECT_EQ(Row(d.FileList, 3), Row(d.FileList, 0)) << "listed again";
  EXPECT_EQ(Errors(), QStringList{"MP3 Length Error"});
  EXPECT_TRUE(d.FileList->isColumnHidden(2));
}

TEST_F(Dialogs, PreviewFollowsTheSelectionAndItsOwnCaption) {
  const QString song = Wav("song.wav", 2.0);
  TfrmMp3ToWav d;
  d.show();
  d.AddFiles({song, song});
  EXPECT_FALSE(d.ButPreview->isEnabled());
  d.FileList->setCurrentItem(d.FileList->topLevelItem(1));
  EXPECT_TRUE(d.ButPreview->isEnabled());
  d.FileList->clearSelection();
  EXPECT_FALSE(d.ButPreview->isEnabled());
  d.FileList->setCurrentItem(d.FileList->topLevelItem(0));
  d.ButPreview->click();
  EXPECT_EQ(d.ButPreview->text(), "Stop Preview");
  EXPECT_TRUE(Tools->IsPlaying());
  EXPECT_EQ(frmMain->LabFile->text(), "song.wav");
  d.ButPreview->click();
  EXPECT_EQ(d.ButPreview->text(), "Preview Selected File");
  EXPECT_FALSE(Tools->IsPlaying());
}

TEST_F(Dialogs, TheMp3ChoicesStartFromTheSavedDefaultsAndStayInTheBatch) {
  struct Case {
    int saved;
    bool crc, original, priv;
    const char *shown;
  } cases[] = {{192, true, false, true, "192"}, {100, false, true, false, "256"}};
  for (const Case &c : cases) {
    ListMgr->Mp3 = {c.saved, c.crc, c.original, c.priv};
    TfrmWavToMp3 d;
    EXPECT_EQ(d.ComboBitrate->currentText(), c.shown);
    EXPECT_EQ(d.CheckCRC->isChecked(), c.crc);
    EXPECT_EQ(d.CheckOriginal->isChecked(), c.original);
    EXPECT_EQ(d.CheckPrivate->isChecked(), c.priv);
  }
  TfrmWavToMp3 d;
  d.show();
  d.AddFiles({Wav("a.wav", 0.3)});
  d.ComboBitrate->setCurrentText("160");
  d.CheckCRC->setChecked(true);
  d.Button1->click();
  EXPECT_EQ(Mp3Frames(ReadBytes(Path("a.mp3"))).back().kbps, 160);
  EXPECT_TRUE(Mp3Frames(ReadBytes(Path("a.mp3"))).back().crc);
  EXPECT_EQ(ListMgr->Mp3, (TMp3Choice{100, false, true, false})) << "the saved defaults are unchanged";
  EXPECT_FALSE(d.isVisible());
}

// The way a user goes: the Utilities menu, the picker with several files,
// "Convert Files Now"; each showing is a new dialog.
TEST_F(Dialogs, BothConvertersFromTheUtilitiesMenu) {
  frmMain->show();
  const QString a = Mp3("a.mp3", 0.5), b = Mp3("b.mp3", 0.4);
  struct Case {
    QAction *action;
    QStringList picked, written;
    const char *caption;
  } cases[] = {
      {frmMain->ActionMp3ToWav, {a, b}, {Path("a.wav"), Path("b.wav")}, "Convert MP3 Files to Wav Files"},
      {frmMain->ActionWavToMp3Blade, {Path("a.wav"), Path("b.wav")}, {Path("a.mp3"), Path("b.mp3")},
       "Convert Wav Files To MP3 Files"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.caption);
    ASSERT_TRUE(frmMain->PopUtilities->actions().contains(c.action));
    for (const QString &w : c.written)
      QFile::remove(w);
    prompts.fileAnswers = {c.picked};
    QString title;
    int listedAtShow = -1;
    bool mainBlocked = false;
    QTimer poll; // runs at every pump of the batch
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      mainBlocked = mainBlocked || QApplication::activeModalWidget() == frmProgress;
    });
    poll.start();
    QTimer::singleShot(0, [&] {
      auto *d = qobject_cast<TfrmConvertFiles *>(QApplication::activeModalWidget());
      if (!d)
        return;
      title = d->windowTitle();
      listedAtShow = d->FileList->topLevelItemCount();
      d->Button3->click();
      d->Button1->click();
    });
    c.action->trigger();
    EXPECT_EQ(title, c.caption);
    EXPECT_EQ(listedAtShow, 0);
    EXPECT_TRUE(mainBlocked) << "the progress window is the only one that takes input";
    EXPECT_TRUE(Boxes().isEmpty()) << Errors().join(", ").toStdString();
    for (const QString &w : c.written)
      EXPECT_GT(QFile(w).size(), 1000) << w.toStdString();
    EXPECT_EQ(Log().filter("Completed").size(), 2);
    EXPECT_TRUE(frmMain->findChildren<TfrmConvertFiles *>().isEmpty()) << "destroyed after its showing";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST(DialogNames, DestinationsReplaceTheExtension) {
  struct Case {
    const char *source, *dest;
  } cases[] = {{"/m/song.mp3", "/m/song.wav"},   {"/m/song", "/m/song.wav"},
               {"/m/a.b.mp3", "/m/a.b.wav"},     {"/m/v1.0/song", "/m/v1.0/song.wav"},
               {"/m/SONG.MP3", "/m/SONG.wav"}};
  for (const Case &c : cases)
    EXPECT_EQ(ChangeFileExt(c.source, ".wav"), c.dest);
}

} // namespace
