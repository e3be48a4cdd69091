// The CD ripper dialog and the rips it starts, on a disc image made here.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "AudioFixtures.h"
#include "CdFixtures.h"
#include "Mp3Frames.h"
#include "TestHelpers.h"
#include "app/Main.h"
#include "audio/Cdripper.h"
#include "audio/PreviewButton.h"
#include "audio/Progress.h"
#include "audio/Sndtools.h"
#include "library/Playlist.h"

namespace {

class CdRipper : public CdModulesTest {
protected:
  QString out = dir.path() + "/out/";

  void SetUp() override {
    ASSERT_GE(drive, 0);
    QDir().mkpath(out);
    ListMgr->RipPath = out;
  }
  // A dialog as the menu makes it, shown (the track list fills at the first showing).
  std::unique_ptr<TfrmCdRipper> Dialog() {
    auto d = std::make_unique<TfrmCdRipper>(frmMain);
    d->show();
    d->ComboDrives->setCurrentIndex(drive);
    return d;
  }
  static void Check(TfrmCdRipper &d, int row) {
    d.TrackList->topLevelItem(row)->setCheckState(0, Qt::Checked);
  }
  QString Log() const { return frmProgress->Memo->toPlainText(); }
  QStringList Boxes() const { return prompts.BoxCaptions(); }
};

TEST_F(CdRipper, ShowsTheDrivesTracksAndDefaults) {
  ListMgr->Mp3 = {200, true, false, true}; // a rate not in the list
  auto d = Dialog();
  EXPECT_EQ(d->ComboDrives->count(), drive + 1);
  EXPECT_EQ(d->ComboDrives->itemText(drive), "Disc image disc.cue");
  ASSERT_EQ(d->TrackList->topLevelItemCount(), 2);
  struct Row {
    QString caption, length;
    qint64 bytes;
  } rows[] = {{disc.Root() + "Track01.cda", "0 Min, 2 Sec", 150 * 2352},
              {disc.Root() + "Track02.cda", "0 Min, 3 Sec", 225 * 2352}};
  for (int i = 0; i < 2; ++i) {
    const QTreeWidgetItem *item = d->TrackList->topLevelItem(i);
    EXPECT_EQ(item->text(0), rows[i].caption);
    EXPECT_EQ(item->text(1), rows[i].length);
    EXPECT_EQ(item->data(0, TfrmCdRipper::BytesRole).toLongLong(), rows[i].bytes);
    EXPECT_EQ(item->checkState(0), Qt::Unchecked);
  }
  EXPECT_FALSE(d->ButPreview->isEnabled());
  EXPECT_EQ(d->EditFolder->text(), out);
  EXPECT_EQ(d->ComboBitrate->currentText(), "256");
  EXPECT_TRUE(d->CheckCRC->isChecked());
  EXPECT_FALSE(d->CheckOriginal->isChecked());
  EXPECT_TRUE(d->CheckPrivate->isChecked());
  EXPECT_TRUE(d->RadioMP3->isChecked());

  d->RadioWav->click();
  for (QWidget *w : std::initializer_list<QWidget *>{d->ComboBitrate, d->CheckCRC,
                                                     d->CheckOriginal, d->CheckPrivate})
    EXPECT_FALSE(w->isEnabled());
  d->RadioMP3->click();
  EXPECT_TRUE(d->ComboBitrate->isEnabled() && d->CheckPrivate->isEnabled());

  ListMgr->Mp3.BitRate = 192;
  EXPECT_EQ(TfrmCdRipper(frmMain).ComboBitrate->currentText(), "192");
}

TEST_F(CdRipper, PreviewsTheSelectedTrackAndClosingStopsIt) {
  auto d = Dialog();
  d->TrackList->setCurrentItem(d->TrackList->topLevelItem(1));
  ASSERT_TRUE(d->ButPreview->isEnabled());
  d->ButPreview->click();
  EXPECT_EQ(d->ButPreview->text(), "Stop Preview");
  EXPECT_TRUE(Tools->IsPlaying());
  d->ButPreview->click();
  EXPECT_EQ(d->ButPreview->text(), "Preview Selected Track");
  EXPECT_FALSE(Tools->IsPlaying());

  d->ButPreview->click();
  ASSERT_TRUE(Tools->IsPlaying());
  d->Button2->click();
  EXPECT_FALSE(d->isVisible());
  EXPECT_FALSE(Tools->IsPlaying()) << "closing ends the preview";
  EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(CdRipper, TheFolderButtonEndsThePickedFolderInOneSlash) {
  auto d = Dialog();
  prompts.folderAnswers = {dir.path(), "", "/"};
  d->ButFolder->click();
  EXPECT_EQ(d->EditFolder->text(), dir.path() + "/");
  d->ButFolder->click(); // cancelled
  EXPECT_EQ(d->EditFolder->text(), dir.path() + "/");
  d->ButFolder->click();
  EXPECT_EQ(d->EditFolder->text(), "/");
  EXPECT_EQ(prompts.shown.back().caption, "Select a folder to rip the tracks to...");
}

TEST(CdRipperTexts, LengthsAndDestinations) {
  EXPECT_EQ(TTools::LengthText(0), "0 Min, 0 Sec");
  EXPECT_EQ(TTools::LengthText(176400 - 1), "0 Min, 0 Sec");
  EXPECT_EQ(TTools::LengthText(176400 * 187), "3 Min, 7 Sec");
  EXPECT_EQ(TTools::LengthText(176400LL * 6000), "100 Min, 0 Sec");
  const QString track = "/dev/sr0/Track03.cda";
  EXPECT_EQ(TfrmCdRipper::DestFor("/music/", track, ".mp3"), "/music/Track03.mp3");
  EXPECT_EQ(TfrmCdRipper::DestFor("/music", track, ".wav"), "/music/Track03.wav");
}

// As a user would: Utilities > "CD Ripper", tick both tracks, WAV, rip.
TEST_F(CdRipper, RipsCheckedTracksToWavFromTheMenuBitForBit) {
  ListMgr->RipPath = dir.path() + "/out"; // without its final "/"
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto *d = qobject_cast<TfrmCdRipper *>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->ComboDrives->setCurrentIndex(drive);
    Check(*d, 0);
    Check(*d, 1);
    d->TrackList->setCurrentItem(d->TrackList->topLevelItem(0)); // selected, also checked
    d->RadioWav->click();
    ran = true;
    d->Button1->click();
  });
  frmMain->ActionCdRipper->trigger();
  ASSERT_TRUE(ran);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(", ").toStdString();
  EXPECT_EQ(frmProgress->windowTitle(), "CD Ripping Operation Progress");
  EXPECT_FALSE(frmProgress->isVisible());
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(t + 1);
    const QByteArray wav = ReadBytes(out + QString("Track0%1.wav").arg(t + 1));
    const qint64 n = disc.trackBytes[size_t(t)].size();
    ASSERT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), n); // the tags follow the data
    EXPECT_TRUE(wav.mid(44, n) == disc.trackBytes[size_t(t)]);
    const QString crc = CrcText(Crc32(disc.trackBytes[size_t(t)]));
    EXPECT_TRUE(Log().contains(" Read: 0 sectors re-read, every sector verified. Copy CRC32: " + crc))
        << Log().toStdString();
  }
  EXPECT_EQ(Log().count("-- Importing CD Track to WAV --"), 2);
  EXPECT_EQ(Log().count("***Completed***"), 2);
  EXPECT_TRUE(Tools->Jobs.empty());
}

TEST_F(CdRipper, RipsToMp3WithTheChosenSettings) {
  auto d = Dialog();
  Check(*d, 1);
  d->TrackList->setCurrentItem(d->TrackList->topLevelItem(0)); // selected, not checked
  d->ComboBitrate->setCurrentText("160");
  d->CheckCRC->setChecked(false);
  d->CheckOriginal->setChecked(true);
  d->CheckPrivate->setChecked(true);
  d->Button1->click();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->result(), QDialog::Rejected) << "a rip closes the dialog as Cancel does";
  if (Tools->EncoderMissing)
    GTEST_SKIP() << "no MP3 encoder library here";
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(", ").toStdString();
  EXPECT_FALSE(QFile::exists(out + "Track01.mp3")) << "an unchecked track is not ripped";
  const QByteArray mp3 = ReadBytes(out + "Track02.mp3");
  const std::vector<TMp3Frame> frames = Mp3Frames(mp3);
  ASSERT_GT(frames.size(), 10u);
  for (const TMp3Frame &f : frames) {
    if (f.infoTag)
      continue;
    EXPECT_EQ(f.kbps, 160);
    EXPECT_FALSE(f.crc);
    EXPECT_TRUE(f.original);
    EXPECT_TRUE(f.privateBit);
  }
  const AudioLib::Handle h = AudioLib::StreamCreateFile(out + "Track02.mp3", AudioLib::FlagDecode);
  EXPECT_NEAR(double(AudioLib::ChannelLengthBytes(h)), 225.0 * 2352, 1152 * 4);
  AudioLib::StreamFree(h);
  EXPECT_TRUE(Log().contains("-- Importing CD Track to MP3 --"));
  EXPECT_TRUE(Log().contains("every sector verified. Copy CRC32: " + CrcText(Crc32(disc.trackBytes[1]))));
  EXPECT_TRUE(Log().contains("*** Completed ***"));
}

TEST_F(CdRipper, RipsToFlacAtThePreferencesLevel) {
  QByteArray previous;
  for (const int level : {0, 8}) {
    SCOPED_TRACE(level);
    ListMgr->FlacLevel = level;
    prompts.boxAnswers = {0}; // the second rip overwrites the first's file, asked
    auto d = Dialog();
    Check(*d, 0);
    d->RadioFlac->click();
    for (QWidget *w : std::initializer_list<QWidget *>{d->ComboBitrate, d->CheckCRC,
                                                       d->CheckOriginal, d->CheckPrivate})
      EXPECT_FALSE(w->isEnabled()) << "the MP3 settings do not apply";
    d->Button1->click();
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(", ").toStdString();
    const QByteArray flac = ReadBytes(out + "Track01.flac");
    ASSERT_TRUE(flac.startsWith("fLaC"));
    EXPECT_NE(flac, previous) << "written at the level asked for";
    previous = flac;
    const AudioLib::Handle h = AudioLib::StreamCreateFile(out + "Track01.flac", AudioLib::FlagDecode);
    QByteArray pcm(disc.trackBytes[0].size(), 0);
    EXPECT_EQ(AudioLib::ChannelReadData(h, pcm.data(), pcm.size()), pcm.size());
    EXPECT_TRUE(pcm == disc.trackBytes[0]) << "the track's own samples";
    AudioLib::StreamFree(h);
    EXPECT_EQ(Log().count("-- Importing CD Track to FLAC --"), 1);
    EXPECT_TRUE(Log().contains("every sector verified."));
    EXPECT_EQ(Log().count("***Completed***"), 1);
  }
}

TEST_F(CdRipper, ATrackThatCannotBeReadFailsItsJobAndEndsTheBatch) {
  // After the listing, the disc is taken out, or its image cut 10 sectors
  // before the first track ends.
  struct Case {
    const char *name;
    std::function<void()> damage, mend;
    const char *unverified;
  } cases[] = {
      {"taken out", [&] { QFile::rename(disc.bin, disc.bin + ".away"); },
       [&] { QFile::rename(disc.bin + ".away", disc.bin); }, "150 sectors COULD NOT BE VERIFIED"},
      {"cut", [&] { disc.TruncateBin(140); },
       [&] { WriteBytes(disc.bin, disc.trackBytes[0] + disc.trackBytes[1] + disc.trackBytes[2]); },
       "10 sectors COULD NOT BE VERIFIED"},
  };
  for (bool wav : {true, false}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(wav ? "WAV, " : "MP3, ") + c.name);
      prompts.shown.clear();
      frmProgress->Memo->clear();
      QDir(out).removeRecursively(); // each case's files are its own
      QDir().mkpath(out);
      auto d = Dialog();
      Check(*d, 0);
      Check(*d, 1);
      (wav ? d->RadioWav : d->RadioMP3)->click();
      c.damage();
      d->Button1->click();
      c.mend();
      ASSERT_EQ(Boxes(), QStringList{"Process Error"});
      EXPECT_TRUE(prompts.shown[0].text.endsWith("Reading CD Track")) << prompts.shown[0].text.toStdString();
      EXPECT_FALSE(QFile::exists(out + "Track02.wav") || QFile::exists(out + "Track02.mp3"))
          << "the batch ends at the failed job";
      EXPECT_FALSE(Log().contains("Completed")) << Log().toStdString();
      EXPECT_TRUE(Log().contains(c.unverified)) << Log().toStdString();
      EXPECT_FALSE(Log().contains("every sector verified"));
    }
  }
}

TEST_F(CdRipper, NoCheckedTrackAndNoDriveRipNothing) {
  auto d = Dialog();
  d->RadioWav->click();
  d->Button1->click();
  EXPECT_FALSE(d->isVisible());
  EXPECT_TRUE(QDir(out).isEmpty());
  EXPECT_TRUE(Boxes().isEmpty());

  const TCdImagesEnv none({});
  CdAudio::ScanDrives();
  Tools->CdDrives.clear(); // as a start without any drive leaves it
  auto empty = std::make_unique<TfrmCdRipper>(frmMain);
  empty->show();
  EXPECT_EQ(empty->ComboDrives->count(), 0);
  EXPECT_EQ(empty->TrackList->topLevelItemCount(), 0);
  empty->Button1->click();
  EXPECT_TRUE(QDir(out).isEmpty());
  EXPECT_TRUE(Boxes().isEmpty());
}

} // namespace
