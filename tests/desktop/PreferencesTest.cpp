// The preferences dialog: what it shows from the store, what OK writes and
// reloads, what Cancel leaves alone.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <stdexcept>

#include "DesktopFixtures.h"
#include "TestHelpers.h"
#include "app/Main.h"
#include "convert/Wavtomp3_blade.h"
#include "library/Playlist.h"
#include "settings/Preferences.h"
#include "settings/Regdata.h"

namespace {

struct Preferences : ::testing::Test {
  TDataHome home;
  TTestModules m;
  TScriptedPrompts prompts;

  Preferences() { Reg->SetProgramFile(m.temp.Path("korvane")); }
  QStringList StoredSettings() const {
    QSettings s(m.settingsFile, QSettings::IniFormat);
    s.beginGroup("Settings");
    QStringList l;
    for (const QString &k : s.childKeys())
      l << k + "=" + s.value(k).toString();
    return l;
  }
  // The "Settings" section afresh with these values; a null value is left out.
  void StoreOnly(std::initializer_list<std::pair<const char *, const char *>> values) const {
    QSettings s(m.settingsFile, QSettings::IniFormat);
    s.remove("Settings");
    for (const auto &[name, value] : values)
      if (value)
        s.setValue(QString("Settings/") + name, value);
  }
  bool EntryExists(const QString &name) const {
    return QFile::exists(home.Path("applications/" + name));
  }
};

TEST_F(Preferences, FirstStartShowsTheDefaults) {
  TfrmPref d;
  d.show();
  EXPECT_EQ(d.windowTitle(), "Preferences");
  for (QCheckBox *box : {d.CheckShellWav, d.CheckShellMP3, d.CheckCRC, d.CheckOriginal,
                         d.CheckPrivate})
    EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
  EXPECT_EQ(d.ComboBitrate->currentText(), "256");
  EXPECT_FALSE(d.ComboBitrate->isEditable());
  EXPECT_EQ(d.EditRip->text(), m.appPath + "Ripped/");
  EXPECT_TRUE(d.EditRip->isReadOnly());
}

TEST_F(Preferences, ShowsWhatIsStoredAndOkStoresWhatIsShown) {
  struct Case {
    const char *storedRate, *shownRate, *joint;
  } cases[] = {{"192", "192", "1"}, {"320", "320", "0"}, {"96", "256", "0"}, {"fast", "256", "1"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.storedRate);
    QSettings s(m.settingsFile, QSettings::IniFormat);
    s.setValue("Settings/MP3BitRate", c.storedRate);
    s.setValue("Settings/MP3CRC", "1");
    s.setValue("Settings/MP3Original", "0");
    s.setValue("Settings/MP3Private", "1");
    s.setValue("Settings/MP3JointStereo", c.joint);
    s.setValue("Settings/DefaultRip", "/srv/rips/");
    s.sync();
    Reg->SetMp3ShellItem(true);

    TfrmPref d;
    d.show();
    EXPECT_FALSE(d.CheckShellWav->isChecked());
    EXPECT_TRUE(d.CheckShellMP3->isChecked());
    EXPECT_TRUE(d.CheckCRC->isChecked());
    EXPECT_FALSE(d.CheckOriginal->isChecked());
    EXPECT_TRUE(d.CheckPrivate->isChecked());
    EXPECT_EQ(d.CheckJoint->isChecked(), QString(c.joint) == "1");
    EXPECT_EQ(d.EditRip->text(), "/srv/rips/");
    EXPECT_EQ(d.ComboBitrate->currentText(), c.shownRate);
    d.Button1->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(StoredSettings(),
              QStringList({"DefaultRip=/srv/rips/", "FLACLevel=5", "MP3BitRate=" + QString(c.shownRate),
                           "MP3CRC=1", "MP3JointStereo=" + QString(c.joint), "MP3Original=0",
                           "MP3Private=1", "ReadOffset=0", "RipCoverArt=1",
                           "RipNaming=%albumartist%/%album%/%track% - %title%", "RipReplayGain=1",
                           "TestAndCopy=0", "WriteTags=0"}));
    EXPECT_TRUE(EntryExists("korvane-play-mp3.desktop"));
    EXPECT_FALSE(EntryExists("korvane-play-wav.desktop"));
  }
}

TEST_F(Preferences, OkWritesShellItemsAndSettingsAndReloadsTheLibrarysCopies) {
  TfrmPref d;
  d.show();
  d.CheckShellWav->setChecked(true);
  d.CheckShellMP3->setChecked(true);
  d.ComboBitrate->setCurrentText("160");
  d.CheckCRC->setChecked(true);
  d.CheckOriginal->setChecked(true);
  EXPECT_FALSE(d.CheckWriteTags->isChecked()) << "off unless turned on";
  d.CheckWriteTags->setChecked(true);
  EXPECT_FALSE(d.CheckJoint->isChecked()) << "off by default";
  d.CheckJoint->setChecked(true);
  prompts.folderAnswers.push_back(m.temp.Path("rips"));
  QDir().mkpath(m.temp.Path("rips"));
  d.ButBrowse1->click();
  d.Button1->click();

  EXPECT_TRUE(Reg->WavShellItemExists());
  EXPECT_TRUE(Reg->Mp3ShellItemExists());
  EXPECT_TRUE(EntryExists("io.github.korvane.Korvane.desktop"));
  EXPECT_EQ(StoredSettings(),
            QStringList({"DefaultRip=" + m.temp.Path("rips/"), "FLACLevel=5", "MP3BitRate=160", "MP3CRC=1",
                         "MP3JointStereo=1", "MP3Original=1", "MP3Private=0", "ReadOffset=0",
                         "RipCoverArt=1", "RipNaming=%albumartist%/%album%/%track% - %title%",
                         "RipReplayGain=1", "TestAndCopy=0", "WriteTags=1"}));
  TMp3Choice saved{160, true, true, false};
  saved.JointStereo = true;
  EXPECT_EQ(ListMgr->Mp3, saved);
  EXPECT_TRUE(ListMgr->WriteTags);
  EXPECT_EQ(ListMgr->RipPath, m.temp.Path("rips/"));
  TfrmWavToMp3 converter;
  converter.show();
  EXPECT_EQ(converter.ComboBitrate->currentText(), "160");
  EXPECT_TRUE(converter.CheckCRC->isChecked());
  EXPECT_TRUE(converter.CheckOriginal->isChecked());
  EXPECT_FALSE(converter.CheckPrivate->isChecked());

  // Clearing the boxes removes both items and keeps the program's entry.
  TfrmPref again;
  again.show();
  EXPECT_TRUE(again.CheckShellWav->isChecked());
  again.CheckShellWav->setChecked(false);
  again.CheckShellMP3->setChecked(false);
  again.Button1->click();
  EXPECT_FALSE(EntryExists("korvane-play-wav.desktop"));
  EXPECT_FALSE(EntryExists("korvane-play-mp3.desktop"));
  EXPECT_TRUE(EntryExists("io.github.korvane.Korvane.desktop"));
}

TEST_F(Preferences, TheFlacLevelShowsWhatIsStoredAndOkStoresIt) {
  struct Case {
    const char *stored;
    int shown;
  } cases[] = {{nullptr, 5}, {"0", 0}, {"8", 8}, {"9", 5}, {"-1", 5}, {"best", 5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "none");
    StoreOnly({{"FLACLevel", c.stored}});
    TfrmPref d;
    d.show();
    EXPECT_EQ(d.SpinFlacLevel->value(), c.shown);
  }
  TfrmPref d;
  d.show();
  d.SpinFlacLevel->setValue(8);
  d.Button1->click();
  EXPECT_TRUE(StoredSettings().contains("FLACLevel=8"));
  EXPECT_EQ(ListMgr->FlacLevel, 8) << "the ripper's copy follows";
}

TEST_F(Preferences, TheRipSettingsShowWhatIsStoredAndOkStoresThem) {
  struct Case {
    const char *storedOffset, *storedTestCopy;
    int shownOffset;
    bool shownTestCopy;
  } cases[] = {
      {nullptr, nullptr, 0, false}, // first start
      {"667", "1", 667, true},
      {"-3000", "0", -3000, false},
      {"3001", "yes", 0, false}, // out of range, not a flag: the defaults
      {"six", "1", 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.storedOffset ? c.storedOffset : "none");
    StoreOnly({{"ReadOffset", c.storedOffset}, {"TestAndCopy", c.storedTestCopy}});
    TfrmPref d;
    d.show();
    EXPECT_EQ(d.SpinOffset->value(), c.shownOffset);
    EXPECT_EQ(d.CheckTestCopy->isChecked(), c.shownTestCopy);
    EXPECT_EQ(TRipSettings::Load(*Reg).ReadOffset, c.shownOffset);
  }
  TfrmPref d;
  d.show();
  d.SpinOffset->setValue(-4000); // the box keeps to the range
  EXPECT_EQ(d.SpinOffset->value(), -3000);
  d.SpinOffset->setValue(48);
  d.CheckTestCopy->setChecked(true);
  d.Button1->click();
  EXPECT_TRUE(StoredSettings().contains("ReadOffset=48"));
  EXPECT_TRUE(StoredSettings().contains("TestAndCopy=1"));
  const TRipSettings rip = TRipSettings::Load(*Reg);
  EXPECT_EQ(rip.ReadOffset, 48);
  EXPECT_TRUE(rip.TestAndCopy);
}

TEST_F(Preferences, TheNamingTemplateShowsAnExampleAsItIsTyped) {
  TfrmPref d;
  d.show();
  EXPECT_EQ(d.EditNaming->text(), "%albumartist%/%album%/%track% - %title%");
  EXPECT_EQ(d.LabNamingExample->text(), "Example: Album Artist/Album/03 - Title.flac");
  EXPECT_TRUE(d.CheckCoverArt->isChecked());
  d.EditNaming->setText("%year% %album%/%discid%-%track%");
  EXPECT_EQ(d.LabNamingExample->text(), "Example: 1999 Album/49HHV7Eb8UKF3aQiNmu1GR8vKTY--03.flac");
  d.CheckCoverArt->setChecked(false);
  d.Button1->click();
  EXPECT_EQ(TRipSettings::Load(*Reg).Naming, "%year% %album%/%discid%-%track%");
  EXPECT_FALSE(TRipSettings::Load(*Reg).CoverArt);

  StoreOnly({{"RipNaming", "  "}});
  EXPECT_EQ(TRipSettings::Load(*Reg).Naming, "%albumartist%/%album%/%track% - %title%")
      << "an empty template names nothing: the default stands";
}

TEST_F(Preferences, BrowsingStartsAtTheOpeningFolderAndCancelForgetsIt) {
  QDir().mkpath(m.temp.Path("first"));
  QDir().mkpath(m.temp.Path("second"));
  prompts.folderAnswers = {m.temp.Path("first"), m.temp.Path("second"), QString()};
  {
    TfrmPref d;
    d.show();
    d.ButBrowse1->click();
    EXPECT_EQ(d.EditRip->text(), m.temp.Path("first/"));
    d.ButBrowse1->click();
    EXPECT_EQ(d.EditRip->text(), m.temp.Path("second/"));
    d.ButBrowse1->click(); // cancelled: the edit keeps the last pick
    EXPECT_EQ(d.EditRip->text(), m.temp.Path("second/"));
    ASSERT_EQ(prompts.shown.size(), 3u);
    for (const auto &p : prompts.shown) {
      EXPECT_EQ(p.caption, "Select a folder to rip the tracks to...");
      EXPECT_EQ(p.text, m.appPath + "Ripped/");
    }
    d.Button2->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
  }
  EXPECT_EQ(StoredSettings(), QStringList());
  EXPECT_FALSE(EntryExists("io.github.korvane.Korvane.desktop")) << "Cancel writes no entry either";

  TfrmPref d;
  prompts.folderAnswers = {"/"};
  d.show();
  d.ButBrowse1->click();
  EXPECT_EQ(d.EditRip->text(), "/");
  d.close(); // the frame's close button cancels as well
  EXPECT_EQ(StoredSettings(), QStringList());
}

TEST_F(Preferences, AShellItemThatCannotBeWrittenStopsOkBeforeTheSettings) {
  QFile blocker(home.Path("applications"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  TfrmPref d;
  d.show();
  d.CheckCRC->setChecked(true);
  EXPECT_THROW(d.Button1Click(), std::runtime_error);
  EXPECT_EQ(StoredSettings(), QStringList());
  EXPECT_FALSE(ListMgr->Mp3.Crc);
}

TEST_F(Preferences, TheMenuShowsANewModalDialogEachTime) {
  QPointer<TfrmPref> first;
  WhenShown<TfrmPref>([&](TfrmPref *d) {
    first = d;
    EXPECT_EQ(d->parentWidget(), frmMain);
    d->CheckCRC->setChecked(true);
    d->Button1->click();
  });
  frmMain->ActionPrefs->trigger();
  EXPECT_TRUE(first.isNull()) << "destroyed after its showing";
  EXPECT_TRUE(Reg->ReadBool("Settings", "MP3CRC", false));

  WhenShown<TfrmPref>([&](TfrmPref *d) {
    EXPECT_TRUE(d->CheckCRC->isChecked()) << "a new dialog reads the store again";
    d->Button2->click();
  });
  frmMain->ActionPrefs->trigger();
}

} // namespace
