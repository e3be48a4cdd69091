// Songs and playlists queued from outside, their captions, and the queue
// saved as a playlist and read back.
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include <optional>

#include "PlayerFixture.h"
#include "QueueReports.h"
#include "TagFixtures.h"
#include "library/Playlist.h"
#include "platform/base/NativePath.h"
#include "platform/desktop/InstanceGuard.h"
#include "settings/PlayerSettings.h"
#include "settings/Regdata.h"

namespace {

class QueueFilesTest : public PlayerTest {
protected:
  QString Write(const QString &name, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(Path(name)).path());
    WriteBytes(Path(name), bytes);
    return Path(name);
  }
  static QStringList Column(int column) {
    QStringList l;
    for (int i = 0; i < frmMain->QueList->topLevelItemCount(); ++i)
      l << frmMain->QueList->topLevelItem(i)->text(column);
    return l;
  }
  void Hold() {
    frmMain->SetQueueOn(false);
    QCoreApplication::processEvents();
  }
};

TEST_F(QueueFilesTest, CaptionsComeFromTheLibraryThenTheTagsThenTheFileName) {
  const QString inLibrary = Write("lib.mp3", TagFixture::TaggedMp3("Tag Title", "Tag Artist", ""));
  ListMgr->SaveSong(inLibrary, "Artist", "Album", "Library Title");
  const QString tagged = Write("tagged.mp3", TagFixture::TaggedMp3("Title", "Artist", "Album"));
  const QString titleOnly = Write("only.mp3", TagFixture::TaggedMp3("Only", "", ""));
  const QString plain = Song("plain.wav", 0.1);
  frmMain->QueueCommandLine({inLibrary, tagged, titleOnly, plain}, Path("korvane"));
  Hold();
  EXPECT_EQ(Column(0), (QStringList{"Library Title", "Artist - Title", "Only", "plain.wav"}));

  frmMain->QueList->clear();
  EXPECT_EQ(frmMain->WMCopyData(TInstanceGuard::HandOverTag, NativePath(tagged)), 1);
  EXPECT_EQ(Column(0), QStringList{"Artist - Title"}) << "the hand-over";
  Hold();
}

TEST_F(QueueFilesTest, EachPlaylistFormatQueuesItsSongsAndNotesThoseMissing) {
  const QString a = Song("a.wav", 0.1);
  QDir().mkpath(Path("sub"));
  const QString b = Song("sub/b.wav", 0.1);
  struct Case {
    const char *name;
    QByteArray bytes;
  } cases[] = {
      {"list.m3u", "#EXTM3U\na.wav\nsub/b.wav\ngone.wav\nhttp://radio.example/s\n"},
      {"list.pls", "[playlist]\nFile1=a.wav\nFile2=" + NativePath(b) + "\nFile3=gone.wav\n"
                   "File4=http://radio.example/s\n"},
      {"list.xspf", "<playlist xmlns='http://xspf.org/ns/0/'><trackList>"
                    "<track><location>a.wav</location></track>"
                    "<track><location>file://" + NativePath(b) + "</location></track>"
                    "<track><location>gone.wav</location></track>"
                    "<track><location>http://radio.example/s</location></track></trackList></playlist>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    frmMain->QueList->clear();
    const QString list = Write(QString("lists/../") + c.name, c.bytes);
    frmMain->QueueCommandLine({list}, Path("korvane"));
    Hold();
    EXPECT_EQ(Column(1), (QStringList{a, b}));
    EXPECT_EQ(Column(0), (QStringList{"a.wav", "b.wav"}));
    EXPECT_EQ(frmMain->LabFile->text(), "Skipped: http://radio.example/s, gone.wav");
  }
  EXPECT_TRUE(Boxes().isEmpty()) << "notes, not boxes";

  // The popup's Open Playlist, and a playlist dropped on the window.
  frmMain->QueList->clear();
  prompts.fileAnswers.push_back({Path("list.m3u")});
  frmMain->ActionQueOpen->trigger();
  Hold();
  EXPECT_EQ(Column(1), (QStringList{a, b}));
  frmMain->OpenDropped({Path("list.pls")});
  Hold();
  EXPECT_EQ(Column(1), (QStringList{a, b, a, b})) << "dropped, queued, not imported";
  EXPECT_EQ(ListMgr->ListIni.SectionCount(), 0);

  prompts.fileAnswers.push_back({Path("a.wav")});
  frmMain->ActionQueOpen->trigger();
  EXPECT_EQ(Boxes(), QStringList{"Open Playlist"}) << "asked for, a song is no playlist";
}

TEST_F(QueueFilesTest, AHandedOverPlaylistIsReadAfterTheAnswerAndPlaysItsFirstSong) {
  const QString a = Song("a.wav", 2.0), b = Song("b.wav", 0.1);
  const QString list = Write("list.m3u8", "a.wav\nb.wav\n");
  TReports reports;
  EXPECT_EQ(frmMain->WMCopyData(TInstanceGuard::HandOverTag, NativePath(list)), 1);
  EXPECT_EQ(frmMain->QueList->topLevelItemCount(), 0) << "nothing read inside the handler";
  ASSERT_TRUE(WaitFor(1000, [&] { return !reports.list.isEmpty(); }));
  EXPECT_EQ(reports.list[0], "start a.wav@0");
  EXPECT_EQ(Column(1), (QStringList{a, b}));
  EXPECT_TRUE(frmMain->QueueOn());
}

TEST_F(QueueFilesTest, TheQueueSavedAsM3u8ReadsBackWhole) {
  const QString tagged = Write("tagged.mp3", TagFixture::TaggedMp3("Title", "Artist", "Album"));
  const QString song = Song("two seconds.wav", 2.0);
  const QString inLibrary = Song("lib.wav", 1.0);
  ListMgr->SaveSong(inLibrary, "Lib Artist", "Album", "Lib Title");
  // A name that is no UTF-8, as one made under another encoding.
  const QString odd = PathFromNative(NativePath(Path("")) + "caf\xE9.wav");
  ASSERT_EQ(::rename(NativePath(Song("odd.wav", 1.0)).constData(), NativePath(odd).constData()), 0);
  frmMain->QueueCommandLine({tagged, song, inLibrary, odd}, Path("korvane"));
  frmMain->AppendToQueue("Gone", Path("gone.wav"));
  Hold();

  prompts.fileAnswers.push_back({Path("saved")});
  frmMain->ActionQueSave->trigger();
  ASSERT_TRUE(Boxes().isEmpty());
  const QByteArray written = "#EXTM3U\n#EXTINF:0,Artist - Title\n" + NativePath(tagged) +
                              "\n#EXTINF:2,two seconds.wav\n" + NativePath(song) +
                              "\n#EXTINF:1,Lib Artist - Lib Title\n" + NativePath(inLibrary) +
                              "\n#EXTINF:1,caf\xEF\xBF\xBD.wav\n" + NativePath(odd) +
                              "\n#EXTINF:-1,Gone\n" + NativePath(Path("gone.wav")) + "\n";
  EXPECT_EQ(ReadBytes(Path("saved.m3u8")).toStdString(), written.toStdString());

  const QStringList before = Column(1);
  frmMain->QueList->clear();
  EXPECT_EQ(frmMain->QueuePlaylist(Path("saved.m3u8")), 0);
  Hold();
  QStringList expected = before;
  expected.removeLast(); // a missing song is passed over when read
  EXPECT_EQ(Column(1), expected);
  EXPECT_EQ(frmMain->LabFile->text(), "Skipped: gone.wav");

  prompts.fileAnswers.push_back({Path("no folder/saved.m3u8")});
  frmMain->ActionQueSave->trigger();
  EXPECT_EQ(Boxes(), QStringList{"Save Queue As"});
  ::unlink(NativePath(odd).constData()); // which the temporary folder could not remove
}

// Two sessions over one program folder and settings file.
class SessionTest : public ::testing::Test {
protected:
  TSilentAudio silent;
  TScriptedPrompts prompts;
  TTempProgramDir program;
  std::optional<TTestModules> modules;
  void Start() {
    modules.emplace(program.AppPath(), program.SettingsFile());
    frmMain->show();
    QCoreApplication::processEvents();
  }
  QString Song(const QString &name, double seconds) {
    TSine s;
    s.seconds = seconds;
    WriteWav(program.Path(name), s, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    return program.Path(name);
  }
};

TEST_F(SessionTest, TheQueueAndVolumeComeBackOnlyWhenKept) {
  for (const bool keep : {true, false}) { // off after on: what was kept stays unused
    SCOPED_TRACE(keep);
    Start();
    TPlayerSettings settings = TPlayerSettings::Load(*Reg);
    settings.KeepQueue = keep;
    settings.Save(*Reg);
    frmMain->AppendToQueue("A", Song("a.wav", 6.0));
    frmMain->AppendToQueue("B", Song("b.wav", 1.0));
    frmMain->AppendToQueue("C", Song("c.wav", 1.0));
    ASSERT_TRUE(WaitFor(2000, [] { return Tools->IsPlaying(); }));
    frmMain->ActionForwardExecute(); // a twentieth on: 0.3 s
    frmMain->TrackVolume->setValue(100 - 40);
    frmMain->SaveSession(); // as the window's close does, after the skin and the placement
    EXPECT_EQ(QFile::exists(TfrmMain::KeptQueueFile()), keep);
    Tools->SetVolume(100); // as a new process starts
    modules.reset();

    Start();
    QCoreApplication::processEvents();
    const int entries = frmMain->QueList->topLevelItemCount();
    if (!keep) {
      EXPECT_EQ(entries, 0) << "an empty queue at every start";
      EXPECT_EQ(Tools->GetVolume(), 100);
      EXPECT_EQ(Tools->PlayStream, 0u);
      modules.reset();
      continue;
    }
    ASSERT_EQ(entries, 3);
    EXPECT_EQ(frmMain->QueList->topLevelItem(1)->text(0), "B");
    EXPECT_EQ(frmMain->QueueCursor(), 0);
    EXPECT_EQ(Tools->GetVolume(), 40);
    EXPECT_EQ(AudioLib::ChannelState(Tools->PlayStream), AudioLib::StatePaused);
    const qint64 at = AudioLib::ChannelPositionBytes(Tools->PlayStream);
    EXPECT_GE(at, 176400 * 3 / 10) << "where it was";
    EXPECT_LT(at, 176400 * 1);
    EXPECT_EQ(frmMain->LabFile->text(), "A");
    EXPECT_FALSE(frmMain->QueueOn()) << "paused, as a paused song holds the queue";
    modules.reset();
  }
}

} // namespace
