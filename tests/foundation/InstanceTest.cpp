// Single instance and hand-over between real processes over the local socket.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

#include "TagFixtures.h"
#include "TestHelpers.h"
#include "platform/desktop/InstanceGuard.h"

namespace {

class HandOver : public ::testing::Test {
protected:
  TTempProgramDir temp;
  QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
  QString program;

  void SetUp() override {
    QDir().mkpath(temp.Path("run"));
    QFile::setPermissions(temp.Path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(temp.Path("run")));
    // The program runs from a copy of the program folder, so its files land in the temp folder.
    CopyProgramDir(temp.Path("app"));
    program = temp.Path("app/korvane");
  }
  void TearDown() override { qputenv("XDG_RUNTIME_DIR", oldRuntime); }

  QProcessEnvironment Env() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", temp.Path("run"));
    env.insert("XDG_CONFIG_HOME", temp.Path("config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
  }
  // Starts the program; with wait, waits for it to end and returns its exit code.
  int Start(QProcess &p, const QStringList &args, bool wait = true) {
    p.setProcessEnvironment(Env());
    p.start(program, args);
    if (!p.waitForStarted(5000))
      return -100;
    if (!wait)
      return 0;
    // Generous: the point is that it ends, not how fast.
    if (!WaitFor(15000, [&] { return p.state() == QProcess::NotRunning; }))
      return -101;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -102;
  }
  bool FirstInstanceAnswers() { return TInstanceGuard::SendToFirst(false, {}); }
};

TEST_F(HandOver, ASecondStartSendsItsFirstArgumentAndEnds) {
  TInstanceGuard guard;
  ASSERT_TRUE(guard.Listen());
  std::vector<std::pair<quint32, QByteArray>> got;
  int fronts = 0;
  guard.OnHandOver = [&](quint32 tag, const QByteArray &d) {
    got.push_back({tag, d});
    return 1;
  };
  guard.OnBringToFront = [&] { ++fronts; };

  const QString song = temp.Path("a song ä.wav");
  QProcess second;
  EXPECT_EQ(Start(second, {song, temp.Path("second.wav")}), 0);
  WaitFor(2000, [&] { return fronts == 1; });
  ASSERT_EQ(got.size(), 1u) << "only the first argument is handed over";
  EXPECT_EQ(got[0].first, 3961u);
  EXPECT_EQ(QString::fromUtf8(got[0].second), song);
  EXPECT_EQ(fronts, 1);

  QProcess relative; // a path typed relative to the second start's folder arrives whole
  relative.setWorkingDirectory(temp.Path(""));
  EXPECT_EQ(Start(relative, {"song.mp3"}), 0);
  WaitFor(2000, [&] { return got.size() == 2; });
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(QString::fromUtf8(got[1].second), temp.Path("song.mp3"));

  QProcess bare;
  EXPECT_EQ(Start(bare, {}), 0);
  WaitFor(2000, [&] { return fronts == 3; });
  EXPECT_EQ(got.size(), 2u) << "no argument, no hand-over";
  EXPECT_EQ(fronts, 3);
}

TEST_F(HandOver, MalformedMessagesChangeNothing) {
  TInstanceGuard guard;
  ASSERT_TRUE(guard.Listen());
  std::vector<quint32> tags;
  guard.OnHandOver = [&](quint32 tag, const QByteArray &) {
    tags.push_back(tag);
    return tag == 3961 ? 1 : 0;
  };
  auto u32 = [](quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
  };
  struct Case {
    const char *name;
    QByteArray bytes;
    bool delivered;
  } cases[] = {
      {"length longer than the data", u32(1) + u32(3961) + u32(10) + "abc", false},
      {"length shorter than the data", u32(1) + u32(3961) + u32(1) + "abc", false},
      {"unknown kind", u32(9) + u32(3961) + u32(3) + "abc", false},
      {"absurd length", u32(1) + u32(3961) + u32(0x7fffffff), false},
      {"another tag reaches the window, which refuses it", u32(1) + u32(7) + u32(3) + "abc", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    tags.clear();
    QLocalSocket s;
    s.connectToServer(TInstanceGuard::SocketPath());
    ASSERT_TRUE(s.waitForConnected(2000));
    s.write(c.bytes);
    s.flush();
    WaitFor(300);
    s.disconnectFromServer();
    WaitFor(100);
    EXPECT_EQ(!tags.empty(), c.delivered);
  }
}

TEST(ImportMessage, ReadsBackWholeAndRefusesWhatIsNotOne) {
  auto u32 = [](quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
  };
  const QList<QByteArray> paths = {"/music/a folder", QByteArray("/music/caf\xE9.mp3")};
  const QByteArray wire = TInstanceGuard::ImportBytes(paths);
  const TGuardMessage m = TInstanceGuard::ParseMessage(wire);
  EXPECT_EQ(m.kind, TGuardMessage::Import);
  EXPECT_EQ(m.paths, paths);
  for (qsizetype n = 0; n < wire.size(); ++n)
    EXPECT_EQ(TInstanceGuard::ParseMessage(wire.left(n)).kind, TGuardMessage::Incomplete) << n;
  struct Case {
    const char *name;
    QByteArray bytes;
  } malformed[] = {
      {"more than the message", wire + "x"},
      {"no paths", u32(3) + u32(0)},
      {"an empty path", u32(3) + u32(1) + u32(0)},
      {"absurd count", u32(3) + u32(0xFFFFFFFF)},
      {"absurd length", u32(3) + u32(1) + u32(0x7FFFFFFF)},
  };
  for (const Case &c : malformed)
    EXPECT_EQ(TInstanceGuard::ParseMessage(c.bytes).kind, TGuardMessage::Malformed) << c.name;
}

// A connection delivers a message in pieces: after each, what the reader
// holds is what all the bytes so far hold, a fault showing in the piece that
// brings it; and the size limit counts every piece.
TEST(ImportMessage, PiecesReadAsTheBytesSoFar) {
  QList<QByteArray> paths;
  for (int i = 0; i < 300; ++i)
    paths << "/music/" + QByteArray(i % 50 + 1, char('a' + i % 26));
  const QByteArray wire = TInstanceGuard::ImportBytes(paths);
  QByteArray emptyPath = wire; // the second path's length
  qToLittleEndian<quint32>(0, emptyPath.data() + 8 + 4 + paths[0].size());
  const QByteArray handOver = TInstanceGuard::HandOverBytes(3961, "/song.wav");
  struct Case {
    const char *name;
    QByteArray bytes;
  } cases[] = {
      {"an import", wire},
      {"more than the import", wire + "x"},
      {"an empty path", emptyPath},
      {"a hand-over", handOver},
      {"more than the hand-over", handOver + "x"},
  };
  for (const Case &c : cases)
    for (const qsizetype size : {1, 5, 4096}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(size));
      TGuardReader reader;
      TGuardMessage m;
      for (qsizetype at = 0; at < c.bytes.size(); at += size) {
        m = reader.Add(c.bytes.mid(at, size));
        ASSERT_EQ(m.kind, TInstanceGuard::ParseMessage(c.bytes.left(at + size)).kind) << at;
      }
      const TGuardMessage whole = TInstanceGuard::ParseMessage(c.bytes);
      EXPECT_EQ(m.paths, whole.paths);
      EXPECT_EQ(m.tag, whole.tag);
      EXPECT_EQ(m.data, whole.data);
    }

  // Well-formed paths, past 32 MB in all, a megabyte a piece.
  auto u32 = [](quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
  };
  QByteArray piece;
  for (int i = 0; i < 16; ++i)
    piece += u32(64 * 1024) + QByteArray(64 * 1024, 'p');
  TGuardReader reader;
  qsizetype total = 8;
  EXPECT_EQ(reader.Add(u32(3) + u32(600)).kind, TGuardMessage::Incomplete);
  for (; total + piece.size() <= 32 * 1024 * 1024; total += piece.size())
    ASSERT_EQ(reader.Add(piece).kind, TGuardMessage::Incomplete) << total;
  EXPECT_EQ(reader.Add(piece).kind, TGuardMessage::Malformed);
}

TEST_F(HandOver, ImportGoesToTheRunningInstanceOrIsDoneByANewOne) {
  QDir().mkpath(temp.Path("music/Glasshouse/Rooms"));
  temp.WriteFile("music/Glasshouse/Rooms/one.mp3", TagFixture::TaggedMp3("One", "", ""));
  temp.WriteFile("loose.mp3", TagFixture::Mp3Audio());
  const QString library = temp.Path("app/deflist.dat");
  auto imported = [&](const QString &path) {
    QFile f(library);
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(("[" + path + "]").toUtf8());
  };

  QProcess bare;
  EXPECT_EQ(Start(bare, {"--import"}), 2) << "nothing to import";
  EXPECT_TRUE(QString::fromLocal8Bit(bare.readAllStandardError()).contains("--import"));

  // A new first instance imports by itself.
  QProcess first;
  first.setWorkingDirectory(temp.Path(""));
  ASSERT_EQ(Start(first, {"--import", "music"}, false), 0);
  EXPECT_TRUE(WaitFor(15000, [&] { return imported(temp.Path("music/Glasshouse/Rooms/one.mp3")); }));

  // A later start hands its paths over, relative ones made whole, and ends.
  QProcess second;
  second.setWorkingDirectory(temp.Path(""));
  EXPECT_EQ(Start(second, {"--import", "loose.mp3"}), 0);
  EXPECT_TRUE(WaitFor(15000, [&] { return imported(temp.Path("loose.mp3")); }));
  EXPECT_EQ(first.state(), QProcess::Running);
  first.terminate();
  first.waitForFinished(5000);
}

// Many paths in small pieces, each read on its own by the running instance.
TEST_F(HandOver, ALongImportInSmallPiecesArrivesWhole) {
  TInstanceGuard guard;
  ASSERT_TRUE(guard.Listen());
  QList<QByteArray> got;
  guard.OnImport = [&](const QList<QByteArray> &p) {
    got = p;
    return 1;
  };
  QList<QByteArray> paths;
  for (int i = 0; i < 3000; ++i)
    paths << QFile::encodeName(temp.Path(QString("music/album %1/track.mp3").arg(i)));
  const QByteArray wire = TInstanceGuard::ImportBytes(paths);
  QLocalSocket s;
  s.connectToServer(TInstanceGuard::SocketPath());
  ASSERT_TRUE(s.waitForConnected(2000));
  // A turn of the event loop after each piece lets the guard read it alone;
  // the first pieces split the kind, the count and the first length.
  for (qsizetype at = 0, size = 1; at < wire.size(); at += size, size = at < 16 ? 3 : 4096) {
    s.write(wire.mid(at, size));
    ASSERT_TRUE(s.waitForBytesWritten(2000));
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(WaitFor(5000, [&] { return s.bytesAvailable() >= 4; }));
  EXPECT_EQ(qFromLittleEndian<quint32>(s.read(4).constData()), 1u);
  EXPECT_EQ(got, paths);
}

TEST_F(HandOver, AKilledFirstInstanceLeavesNothingThatBlocksTheNextStart) {
  QProcess first;
  ASSERT_EQ(Start(first, {}, false), 0);
  ASSERT_TRUE(WaitFor(15000, [&] { return FirstInstanceAnswers(); }));
  ::kill(pid_t(first.processId()), SIGKILL);
  first.waitForFinished(5000);
  ASSERT_TRUE(QFile::exists(TInstanceGuard::SocketPath())) << "the socket file is left behind";
  EXPECT_FALSE(FirstInstanceAnswers());

  QProcess next;
  ASSERT_EQ(Start(next, {}, false), 0);
  ASSERT_TRUE(WaitFor(15000, [&] { return FirstInstanceAnswers(); }))
      << "the next start became the first instance";
  QProcess second;
  EXPECT_EQ(Start(second, {temp.Path("x.mp3")}), 0);
  EXPECT_EQ(next.state(), QProcess::Running) << "the first instance keeps running";
  next.terminate();
  next.waitForFinished(5000);
}

// A file manager opening six selected files starts six processes at once:
// exactly one stays as the first instance and every other hands its file to it.
TEST_F(HandOver, StartsTogetherLeaveOneFirstInstanceHoldingEveryFile) {
  struct Case {
    const char *name;
    QString program;
    bool reportsFiles; // prints what it was handed
  } cases[] = {{"the start-up decision", KORVANE_GUARDPROBE, true},
               {"the program", program, false}};
  constexpr int kStarts = 6;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<QProcess>> starts;
    QStringList files;
    for (int i = 0; i < kStarts; ++i) {
      files << temp.Path(QString("song %1.wav").arg(i));
      starts.push_back(std::make_unique<QProcess>());
      starts.back()->setProcessEnvironment(Env());
    }
    for (int i = 0; i < kStarts; ++i)
      starts[size_t(i)]->start(c.program, {files[i]});
    auto ended = [&] {
      return int(std::count_if(starts.begin(), starts.end(), [](const auto &p) {
        return p->state() == QProcess::NotRunning;
      }));
    };
    EXPECT_TRUE(WaitFor(20000, [&] { return ended() >= kStarts - 1 && FirstInstanceAnswers(); }));
    WaitFor(300); // a second first instance would still be running now
    QProcess *first = nullptr;
    for (const auto &p : starts) {
      if (p->state() == QProcess::NotRunning) {
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << "a second start ends with 0";
      } else {
        EXPECT_EQ(first, nullptr) << "only one first instance";
        first = p.get();
      }
    }
    ASSERT_NE(first, nullptr);
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(5000));
    if (c.reportsFiles) {
      QStringList got = QString::fromUtf8(first->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
      got.sort();
      EXPECT_EQ(got, files) << "its own file and every handed-over one";
    }
    for (const auto &p : starts) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
}

TEST_F(HandOver, AClientThatNeverFinishesItsMessageIsDropped) {
  TInstanceGuard guard;
  guard.PeerTimeoutMs = 50;
  ASSERT_TRUE(guard.Listen());
  bool handed = false;
  guard.OnHandOver = [&](quint32, const QByteArray &) { return int(handed = true); };
  QLocalSocket stuck;
  stuck.connectToServer(TInstanceGuard::SocketPath());
  ASSERT_TRUE(stuck.waitForConnected(2000));
  stuck.write(TInstanceGuard::HandOverBytes(3961, "/song.wav").left(14));
  stuck.flush();
  EXPECT_TRUE(WaitFor(10000, [&] { return stuck.state() == QLocalSocket::UnconnectedState; }));
  EXPECT_FALSE(handed);
}

// Many clients sending large imports at once: the bytes held for them all stay
// under the cap, a client that would pass it is dropped, and a hand-over
// still comes through.
TEST_F(HandOver, ClientsSendingAtOnceHoldNoMoreThanTheCap) {
  TInstanceGuard guard;
  guard.MaxHeldBytes = 1 << 20;
  ASSERT_TRUE(guard.Listen());
  bool handed = false;
  guard.OnHandOver = [&](quint32, const QByteArray &) { return int(handed = true); };
  const QByteArray import = TInstanceGuard::ImportBytes(QList<QByteArray>(20, QByteArray(60000, 'a')));
  std::vector<std::unique_ptr<QLocalSocket>> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<QLocalSocket>());
    clients.back()->connectToServer(TInstanceGuard::SocketPath());
    ASSERT_TRUE(clients.back()->waitForConnected(2000));
    clients.back()->write(import.left(400000)); // 1.2 MB in all, none of them finished
  }
  auto dropped = [&] {
    return std::count_if(clients.begin(), clients.end(), [](const auto &c) {
      return c->state() == QLocalSocket::UnconnectedState;
    });
  };
  EXPECT_TRUE(WaitFor(3000, [&] { return dropped() == 1; })) << dropped();
  QLocalSocket late;
  late.connectToServer(TInstanceGuard::SocketPath());
  ASSERT_TRUE(late.waitForConnected(2000));
  late.write(TInstanceGuard::HandOverBytes(3961, "/song.wav"));
  EXPECT_TRUE(WaitFor(3000, [&] { return handed; }));
  EXPECT_EQ(dropped(), 1);
}

// Without a runtime folder the guard's folder is in the temporary folder,
// where another user may have made its name first.
TEST_F(HandOver, ATakenFallbackFolderIsPassedOverForAPrivateOne) {
  const QString taken = temp.Path("tmp/korvane-" + QString::number(getuid()));
  QDir().mkpath(taken);
  QFile::setPermissions(taken, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                   QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
  QProcessEnvironment env = Env();
  env.remove("XDG_RUNTIME_DIR");
  env.insert("TMPDIR", temp.Path("tmp"));
  env.insert("XDG_CACHE_HOME", temp.Path("cache"));
  QProcess first, second;
  for (QProcess *p : {&first, &second})
    p->setProcessEnvironment(env);
  first.start(KORVANE_GUARDPROBE, {"a"});
  ASSERT_TRUE(WaitFor(15000, [&] { return first.canReadLine(); }));
  second.start(KORVANE_GUARDPROBE, {"b"});
  ASSERT_TRUE(second.waitForFinished(15000));
  EXPECT_EQ(second.exitCode(), 0) << "handed over to the first";
  first.terminate();
  ASSERT_TRUE(first.waitForFinished(5000));
  EXPECT_EQ(QString::fromUtf8(first.readAllStandardOutput()), "a\nb\n");
  const QString told = QString::fromLocal8Bit(first.readAllStandardError());
  EXPECT_EQ(told.count("is not a private folder"), 1) << told.toStdString();
  EXPECT_EQ(QDir(taken).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList()) << "nothing of ours in the other user's folder";
}

TEST_F(HandOver, TheWindowStartsOnTheDefaultsWhenTheSettingsFileIsNoFile) {
  QDir().mkpath(temp.Path("config/Quillane"));
  ASSERT_EQ(mkfifo(QFile::encodeName(temp.Path("config/Quillane/Korvane.conf")).constData(), 0600), 0);
  QProcess first;
  ASSERT_EQ(Start(first, {}, false), 0);
  EXPECT_TRUE(WaitFor(15000, [&] { return FirstInstanceAnswers(); })) << "waited for a writer of the pipe";
  first.terminate();
  first.waitForFinished(5000);
  const QString err = QString::fromLocal8Bit(first.readAllStandardError());
  EXPECT_EQ(err.count("is not a regular file; using the default settings"), 1) << err.toStdString();
}

} // namespace
