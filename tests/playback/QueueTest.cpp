// The play queue: its order, its repeat, how the transport and errors halt
// it, and the hand-over from a second start of the program.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>

#include <sys/stat.h>

#include "PlayerFixture.h"
#include "QueueReports.h"
#include "app/Main.h"
#include "library/Playlist.h"
#include "platform/base/FileExists.h"
#include "platform/base/NativePath.h"
#include "platform/desktop/InstanceGuard.h"

namespace {

// What starts playing, and when: every change of the song name to a new name.
struct TStarts {
  std::vector<std::pair<QString, qint64>> list; // name, ms
  QElapsedTimer clock;
  QString last;
  TStarts() { clock.start(); }
  void Poll() {
    const QString now = frmMain->LabFile->text();
    if (!now.isEmpty() && now != last)
      list.push_back({now, clock.elapsed()});
    last = now;
  }
  bool WaitCount(size_t n, int ms) {
    return WaitFor(ms, [&] {
      Poll();
      return list.size() >= n;
    });
  }
  QStringList Names() const {
    QStringList l;
    for (const auto &s : list)
      l << s.first;
    return l;
  }
  qint64 Gap(size_t i) const { return list[i].second - list[i - 1].second; }
};

TEST_F(PlayerTest, TheQueuePlaysInOrderPassesOverMissingFilesAndStartsOver) {
  frmMain->AppendToQueue("A", Song("a.wav", 0.4));
  frmMain->AppendToQueue("Gone", Path("gone.wav"));
  frmMain->AppendToQueue("B", Song("b.wav", 0.4));
  frmMain->AppendToQueue("C", Song("c.wav", 0.4));
  EXPECT_TRUE(frmMain->QueueOn());
  TReports reports;
  ASSERT_TRUE(WaitFor(10000, [&] { return reports.list.size() >= 5; }))
      << reports.list.join(", ").toStdString();
  // A ends with a missing entry after it: no join, and the queue passes over
  // it to B; B joins C; after C the queue starts over at the top.
  EXPECT_EQ(reports.list.mid(0, 5), (QStringList{"start A@0", "end@0", "start B@2", "join C@3",
                                                 "end@3"}));
  ASSERT_TRUE(WaitFor(3000, [&] { return reports.list.size() >= 6; }));
  EXPECT_EQ(reports.list[5], "start A@0");
  EXPECT_TRUE(Boxes().isEmpty()) << "a missing file is passed over silently";
}

TEST_F(PlayerTest, AfterTheLastEntryTheSelectionClearsAndAQueueOfMissingFilesIsWalkedOnce) {
  frmMain->AppendToQueue("A", Song("a.wav", 0.3));
  TReports reports;
  std::vector<int> selections;
  QObject::connect(frmMain->QueList, &QTreeWidget::itemSelectionChanged, frmMain,
                   [&] { selections.push_back(Selected()); });
  ASSERT_TRUE(WaitFor(5000, [&] { return reports.list.size() >= 3; }));
  EXPECT_EQ(reports.list.mid(0, 3), (QStringList{"start A@0", "end@0", "start A@0"}));
  EXPECT_NE(std::find(selections.begin(), selections.end(), -1), selections.end())
      << "past the last entry nothing is selected before the top starts again";

  frmMain->ActionStopExecute();
  frmMain->QueList->clear();
  for (const char *gone : {"x.wav", "y.wav", "z.wav"})
    frmMain->AppendToQueue(gone, Path(gone));
  QCoreApplication::processEvents();
  const size_t walked = selections.size();
  EXPECT_GT(walked, 0u);
  WaitFor(100);
  EXPECT_EQ(selections.size(), walked) << "walked once round, not for ever";
  EXPECT_FALSE(Tools->IsPlaying());
  EXPECT_TRUE(frmMain->QueueOn()) << "the queue stays on for the next entry appended";
  const QString a = Song("a2.wav", 0.3);
  const size_t heard = reports.list.size();
  frmMain->AppendToQueue("A2", a);
  ASSERT_TRUE(WaitFor(1000, [&] { return reports.list.size() > heard; }));
  EXPECT_EQ(reports.list.last(), "start A2@3");
  EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(PlayerTest, EntriesQueuedOneByOneStartAtTheFirst) {
  const QString a = Song("a.wav", 2.0), b = Song("b.wav", 0.5), c = Song("c.wav", 0.5);
  frmMain->AppendToQueue("A", a);
  frmMain->AppendToQueue("B", b);
  frmMain->ActionPlayExecute(); // Play on an idle player with a queue
  frmMain->AppendToQueue("C", c);
  EXPECT_EQ(frmMain->LabFile->text(), "") << "the queue starts once the commands are done";
  QCoreApplication::processEvents();
  EXPECT_EQ(frmMain->LabFile->text(), "A");
  EXPECT_EQ(Selected(), 0);
}

TEST_F(PlayerTest, StopHaltsTheQueueAndPlayGoesOnFromTheStoppedSong) {
  frmMain->AppendToQueue("A", Song("a.wav", 0.5));
  frmMain->AppendToQueue("B", Song("b.wav", 1.5));
  frmMain->AppendToQueue("C", Song("c.wav", 0.5));
  TStarts starts;
  ASSERT_TRUE(starts.WaitCount(2, 5000));
  ASSERT_EQ(starts.list[1].first, "B");
  WaitFor(200);
  frmMain->ActionStopExecute();
  EXPECT_FALSE(frmMain->QueueOn());
  WaitFor(1300);
  EXPECT_FALSE(Tools->IsPlaying()) << "a stopped player never advances the queue";
  EXPECT_EQ(Display(), kIdle);

  frmMain->ActionPlayExecute();
  EXPECT_TRUE(Tools->IsPlaying());
  Tools->UpdatePosition();
  EXPECT_LT(Tools->PlayPosition, 176400 / 5) << "B again from its beginning";
  EXPECT_EQ(Selected(), 1);
  starts.last.clear();
  ASSERT_TRUE(WaitFor(4000, [&] { return frmMain->LabFile->text() == "C"; }));
}

TEST_F(PlayerTest, ADoubleClickPlaysTheEntryAndTheQueueGoesOnAfterIt) {
  frmMain->AppendToQueue("A", Song("a.wav", 0.5));
  // Long enough that a busy machine still sees B before C follows it.
  frmMain->AppendToQueue("B", Song("b.wav", 2.0));
  frmMain->AppendToQueue("C", Song("c.wav", 3.0));
  QTreeWidget *q = frmMain->QueList;
  q->setCurrentItem(q->topLevelItem(2));
  frmMain->QueListDblClick();
  EXPECT_EQ(frmMain->LabFile->text(), "C");
  WaitFor(300);
  q->setCurrentItem(q->topLevelItem(0));
  frmMain->QueListDblClick();
  EXPECT_EQ(frmMain->LabFile->text(), "A") << "restarts with the clicked entry";
  ASSERT_TRUE(WaitFor(3000, [] { return frmMain->LabFile->text() == "B"; }));

  frmMain->SetQueueOn(false);
  q->addTopLevelItem(new QTreeWidgetItem(QStringList{"Gone", Path("gone.wav")}));
  q->setCurrentItem(q->topLevelItem(3));
  frmMain->QueListDblClick();
  ASSERT_EQ(prompts.shown.size(), 1u) << "started by the user, a missing file says so";
  EXPECT_EQ(prompts.shown[0].text.toStdString(),
            ("There was an error in the process. Error Code: \r\nfile not found\r\n" + Path("gone.wav"))
                .toStdString());
  EXPECT_FALSE(frmMain->QueueOn()) << "a double click does not switch the queue on";
}

TEST_F(PlayerTest, AnEntryThatCannotBePlayedIsSkippedWithANoteAndNoBox) {
  WriteBytes(Path("bad.mp3"), "not a song");
  frmMain->AppendToQueue("Bad", Path("bad.mp3"));
  frmMain->AppendToQueue("A", Song("a.wav", 4.0));
  TReports reports;
  ASSERT_TRUE(WaitFor(2000, [&] { return !reports.list.isEmpty(); }));
  EXPECT_EQ(reports.list[0], "start A@1") << "the queue went on to the next entry";
  EXPECT_EQ(frmMain->LabFile->text(), "Skipped: Bad") << "for a moment";
  EXPECT_TRUE(frmMain->QueueOn());
  EXPECT_TRUE(Boxes().isEmpty()) << "nothing modal";
  ASSERT_TRUE(WaitFor(TfrmMain::NoteMs + 500, [] { return frmMain->LabFile->text() != "Skipped: Bad"; }));
  EXPECT_EQ(frmMain->LabFile->text(), "A") << "the song's line comes back";

  // A queue of entries that all fail is walked once, then stands still.
  frmMain->ActionStopExecute();
  frmMain->QueList->clear();
  WriteBytes(Path("bad2.wav"), "RIFF\x10\0\0\0WAVEjunk");
  frmMain->AppendToQueue("Bad", Path("bad.mp3"));
  frmMain->AppendToQueue("Bad2", Path("bad2.wav"));
  QCoreApplication::processEvents();
  EXPECT_EQ(frmMain->LabFile->text(), "Skipped: Bad, Bad2");
  WaitFor(1200);
  EXPECT_FALSE(Tools->IsPlaying());
  EXPECT_TRUE(Boxes().isEmpty());
}

// Wherever a path comes from outside (the queue, the tree, the hand-over, the
// command line) one rule says whether its file exists: a regular file, or a
// link to one, that can be opened. Anything else is passed over without a word.
TEST_F(PlayerTest, OneRuleForTheFileExistsEverywhere) {
  const QString song = Song("song.wav", 3.0);
  ASSERT_TRUE(QFile::link(song, Path("link.wav")));
  ASSERT_TRUE(QFile::link(Path("gone.wav"), Path("dangling.wav")));
  ASSERT_TRUE(QDir().mkpath(Path("folder.wav")));
  ASSERT_EQ(mkfifo(QFile::encodeName(Path("pipe.wav")).constData(), 0600), 0);
  struct Case {
    const char *name;
    QString path;
    bool exists;
  } cases[] = {
      {"a file", song, true},
      {"a link to a file", Path("link.wav"), true},
      {"no file", Path("gone.wav"), false},
      {"a link to no file", Path("dangling.wav"), false},
      {"a folder", Path("folder.wav"), false},
      {"a named pipe", Path("pipe.wav"), false},
      {"a device", "/dev/null", false},
      {"a file's name and a NUL", song + QChar(0) + "junk", false},
  };
  auto pausedSong = [&] {
    Tools->PlayFile(song, "paused");
    Tools->Pause();
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileExists(c.path), c.exists);

    frmMain->QueList->clear();
    EXPECT_EQ(frmMain->WMCopyData(TInstanceGuard::HandOverTag, c.path.toUtf8()), int(c.exists))
        << "the hand-over";
    frmMain->QueList->clear();
    frmMain->QueueCommandLine({c.path}, Path("korvane"));
    EXPECT_EQ(frmMain->QueList->topLevelItemCount(), int(c.exists)) << "the command line";

    // A paused song keeps the player unless the entry's file exists and replaces it.
    pausedSong();
    frmMain->QueList->clear();
    frmMain->AppendToQueue("queued", c.path);
    frmMain->PlayNextInQueue();
    EXPECT_EQ(frmMain->LabFile->text(), c.exists ? "queued" : "Skipped: queued") << "the queue";
    EXPECT_EQ(AudioLib::ChannelState(Tools->PlayStream), c.exists ? AudioLib::StatePlaying : AudioLib::StatePaused)
        << "a missing entry leaves the paused song";

    pausedSong();
    ListMgr->SaveSong(c.path, "Artist", "Album", c.name);
    QTreeWidgetItem *album = frmMain->Tree->topLevelItem(0)->child(0);
    frmMain->Tree->clearSelection();
    for (int i = 0; i < album->childCount(); ++i)
      album->child(i)->setSelected(album->child(i)->text(0) == c.name);
    frmMain->ActionPlaySongExecute();
    EXPECT_EQ(frmMain->LabFile->text(), c.exists ? c.name : "paused") << "the tree";
  }
  EXPECT_TRUE(Boxes().isEmpty());
}

// The running instance's end of the hand-over, as the program wires it, in a
// private runtime folder of the test's own.
struct TRunningInstance {
  explicit TRunningInstance(const QString &runtime) {
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    listening = guard.Listen();
    guard.OnHandOver = [](quint32 tag, const QByteArray &data) { return frmMain->WMCopyData(tag, data); };
  }
  ~TRunningInstance() { qputenv("XDG_RUNTIME_DIR", oldRuntime); }
  const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
  TInstanceGuard guard;
  bool listening = false;
};

// A handed-over file that does not play: the sender has its answer before
// the box opens, and a sender that gave up while the box is up costs the
// running instance nothing.
TEST_F(PlayerTest, AHandedOverFileThatDoesNotPlayIsAnsweredBeforeItsBox) {
  const TRunningInstance running(Path("run"));
  ASSERT_TRUE(running.listening);
  WriteBytes(Path("bad.wav"), "RIFF\x10\0\0\0WAVEjunk");

  QLocalSocket sender;
  sender.connectToServer(TInstanceGuard::SocketPath());
  ASSERT_TRUE(sender.waitForConnected(2000));
  sender.write(TInstanceGuard::HandOverBytes(TInstanceGuard::HandOverTag, NativePath(Path("bad.wav"))));
  sender.flush();
  bool answered = false, first = true;
  prompts.whileBoxShows = [&] {
    if (!std::exchange(first, false))
      return;
    answered = sender.bytesAvailable() >= 4 || sender.waitForReadyRead(2000);
    sender.abort();
    QEventLoop loop; // the box's own loop, in which the connection goes
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
  };
  EXPECT_TRUE(WaitFor(5000, [&] { return !Boxes().isEmpty(); }));
  EXPECT_TRUE(answered) << "answered before the box";
  WaitFor(200, [] { return false; });
  EXPECT_EQ(frmMain->QueList->topLevelItemCount(), 1);
}

TEST_F(PlayerTest, ASecondStartPlaysItsFileAtOnceAndTheQueueGoesOnFromIt) {
  const TRunningInstance running(Path("run"));
  ASSERT_TRUE(running.listening);

  frmMain->AppendToQueue("A", Song("a.wav", 3.0));
  TStarts starts;
  ASSERT_TRUE(starts.WaitCount(1, 2000));
  const QString handed = Song("handed over.wav", 1.0);

  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", Path("run"));
  env.insert("XDG_CONFIG_HOME", Path("config"));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  second.setProcessEnvironment(env);
  second.start(BuiltProgramDir() + "/korvane", {handed});
  ASSERT_TRUE(starts.WaitCount(2, 10000)) << "the handed-over file plays at once";
  EXPECT_EQ(starts.list[1].first, "handed over.wav");
  EXPECT_EQ(Selected(), 1) << "appended and selected";
  EXPECT_TRUE(WaitFor(5000, [&] { return second.state() == QProcess::NotRunning; }));
  EXPECT_EQ(second.exitCode(), 0);

  // It is the last entry: when it ends the queue starts over at the top.
  ASSERT_TRUE(starts.WaitCount(3, 4000));
  EXPECT_EQ(starts.list[2].first, "A");

  // A name that is no UTF-8 arrives as its bytes, and its file plays. The
  // shell passes the bytes; a QStringList would pass text.
  const QByteArray odd = QFile::encodeName(Path("")) + "odd\xff.wav";
  ASSERT_EQ(::rename(QFile::encodeName(Song("odd.wav", 1.0)).constData(), odd.constData()), 0);
  QProcess third;
  third.setProcessEnvironment(env);
  third.setWorkingDirectory(Path(""));
  third.start("bash", {"-c", "exec \"$0\" \"$(printf 'odd\\377.wav')\"", BuiltProgramDir() + "/korvane"});
  ASSERT_TRUE(WaitFor(10000, [&] { return frmMain->LabFile->text() == QString("odd\uFFFD.wav"); }))
      << "the handed-over file plays at once, the byte that is no text shown as such";
  EXPECT_EQ(NativePath(frmMain->QueList->topLevelItem(Selected())->text(1)), odd);
  EXPECT_TRUE(WaitFor(5000, [&] { return third.state() == QProcess::NotRunning; }));
}

} // namespace
