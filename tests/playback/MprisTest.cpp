// The desktop's media controls over D-Bus, in a private bus: the modules in
// this process driven through QtDBus (and playerctl where it is installed),
// and the real program driven from outside.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>

#include "PlayerFixture.h"
#include "TagFixtures.h"
#include "app/Main.h"
#include "app/Mpris.h"
#include "library/Playlist.h"
#include "platform/audio/AudioLib.h"
#include "platform/base/NativePath.h"
#include "settings/PlayerSettings.h"
#include "settings/Regdata.h"

namespace {

const QString kName = "org.mpris.MediaPlayer2.korvane";
const QString kPath = "/org/mpris/MediaPlayer2";
const QString kRoot = "org.mpris.MediaPlayer2";
const QString kPlayer = "org.mpris.MediaPlayer2.Player";
const QString kProps = "org.freedesktop.DBus.Properties";
constexpr qint64 kUs = 1000000;

// What the bus says, as a client sees it.
class TRecorder : public QObject {
  Q_OBJECT
public:
  std::vector<QVariantMap> changed; // PropertiesChanged of the player interface
  std::vector<qlonglong> seeked;
  QStringList ChangedKeys(size_t i) const { return changed.at(i).keys(); }

public slots:
  void OnChanged(const QString &iface, const QVariantMap &props, const QStringList &) {
    if (iface == kPlayer)
      changed.push_back(props);
  }
  void OnSeeked(qlonglong position) { seeked.push_back(position); }
};

// A{sv} arrives as a QDBusArgument; everything else as itself.
QVariant Plain(const QVariant &v) {
  if (v.userType() == qMetaTypeId<QDBusArgument>())
    return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
  return v;
}

class TClient {
public:
  explicit TClient(const QDBusConnection &c) : conn(c) {}
  QDBusConnection conn;

  // The call waits with the event loop running, so a service in this very
  // process can answer; the commands it queues have run when this returns.
  QDBusMessage Call(const QString &iface, const QString &method, const QVariantList &args = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(kName, kPath, iface, method);
    m.setArguments(args);
    const QDBusMessage reply = conn.call(m, QDBus::BlockWithGui, 5000);
    QCoreApplication::sendPostedEvents();
    return reply;
  }
  QVariant Get(const QString &iface, const QString &prop) {
    const QDBusMessage r = Call(kProps, "Get", {iface, prop});
    return r.type() == QDBusMessage::ReplyMessage
               ? Plain(r.arguments().value(0).value<QDBusVariant>().variant())
               : QVariant();
  }
  QVariant Get(const QString &prop) { return Get(kPlayer, prop); }
  bool Set(const QString &prop, const QVariant &v) {
    return Call(kProps, "Set", {kPlayer, prop, QVariant::fromValue(QDBusVariant(v))}).type() ==
           QDBusMessage::ReplyMessage;
  }
  QVariantMap Metadata() { return Get("Metadata").toMap(); }
  QString TrackId() { return Metadata().value("mpris:trackid").value<QDBusObjectPath>().path(); }
  QString Title() { return Metadata().value("xesam:title").toString(); }
  // A round trip to the service: the bus delivers its signals in order, so
  // every signal sent before the reply has arrived when this returns.
  void Sync() {
    Get("Position");
    QCoreApplication::processEvents();
  }
  void Listen(TRecorder &r) {
    conn.connect(QString(), kPath, kProps, "PropertiesChanged", &r,
                 SLOT(OnChanged(QString, QVariantMap, QStringList)));
    conn.connect(QString(), kPath, kPlayer, "Seeked", &r, SLOT(OnSeeked(qlonglong)));
  }
};

// Runs playerctl on the bus without blocking this process's event loop.
QString Playerctl(const QString &address, const QStringList &args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DBUS_SESSION_BUS_ADDRESS", address);
  p.setProcessEnvironment(env);
  p.start("playerctl", QStringList{"-p", "korvane"} + args);
  WaitFor(5000, [&] { return p.state() == QProcess::NotRunning; });
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool HavePlayerctl() { return !QStandardPaths::findExecutable("playerctl").isEmpty(); }

#define SKIP_WITHOUT_DBUS(bus)                                                                   \
  if (!(bus).Start(Path("bus")))                                                                 \
  GTEST_SKIP() << "no dbus-daemon on this machine (Debian package dbus): D-Bus tests skipped"

int Selected() {
  const auto sel = frmMain->QueList->selectedItems();
  return sel.isEmpty() ? -1 : frmMain->QueList->indexOfTopLevelItem(sel.first());
}

// The modules of this process on a private bus, with a client beside them.
class MprisTest : public PlayerTest {
protected:
  TPrivateBus bus;
  std::unique_ptr<TMprisBridge> bridge;
  std::unique_ptr<TClient> client;

  void SetUp() override {
    SKIP_WITHOUT_DBUS(bus);
    bridge = std::make_unique<TMprisBridge>(QDBusConnection::connectToBus(bus.address, "server"));
    ASSERT_TRUE(bridge->Registered());
    client = std::make_unique<TClient>(QDBusConnection::connectToBus(bus.address, "client"));
  }
  void TearDown() override {
    bridge.reset();
    client.reset();
    QDBusConnection::disconnectFromBus("server");
    QDBusConnection::disconnectFromBus("client");
  }
  // Queues songs of the given lengths, named A, B, C..., and starts the first.
  void QueueAndPlay(std::initializer_list<double> seconds) {
    char name = 'A';
    for (double s : seconds) {
      frmMain->AppendToQueue(QString(name), Song(QString(name) + ".wav", s));
      ++name;
    }
    frmMain->PlayNextInQueue();
    ASSERT_TRUE(Tools->IsPlaying());
  }
  qint64 EngineUs() {
    return AudioLib::ChannelPositionBytes(Tools->PlayStream) * kUs / AudioLib::BytesPerSecond;
  }
};

TEST_F(MprisTest, TheBusTellsWhoWeAreAndWhatPlays) {
  EXPECT_EQ(client->Get(kRoot, "Identity").toString(), "Korvane");
  EXPECT_EQ(client->Get(kRoot, "DesktopEntry").toString(), "korvane");
  EXPECT_TRUE(client->Get(kRoot, "CanQuit").toBool());
  EXPECT_TRUE(client->Get(kRoot, "CanRaise").toBool());
  EXPECT_EQ(client->Get(kRoot, "SupportedUriSchemes").toStringList(), QStringList{"file"});
  const QStringList mime = client->Get(kRoot, "SupportedMimeTypes").toStringList();
  EXPECT_TRUE(mime.contains("audio/mpeg") && mime.contains("audio/x-wav") && mime.contains("audio/flac")) << mime.join(",").toStdString();

  EXPECT_EQ(client->Get("PlaybackStatus").toString(), "Stopped");
  EXPECT_TRUE(client->Metadata().isEmpty()) << "nothing open, no track";
  EXPECT_FALSE(client->Get("CanPlay").toBool()) << "nothing to play";
  EXPECT_FALSE(client->Get("CanGoNext").toBool());
  EXPECT_TRUE(client->Get("CanControl").toBool());

  QueueAndPlay({3.0});
  WaitFor(400);
  EXPECT_EQ(client->Get("PlaybackStatus").toString(), "Playing");
  const QVariantMap m = client->Metadata();
  EXPECT_EQ(m.value("xesam:title").toString(), "A") << "the display name";
  EXPECT_EQ(m.value("xesam:url").toString(), QUrl::fromLocalFile(Path("A.wav")).toString());
  EXPECT_EQ(m.value("mpris:length").toLongLong(), 3 * kUs);
  EXPECT_FALSE(client->TrackId().isEmpty());
  const qint64 pos = client->Get("Position").toLongLong(), engine = EngineUs();
  EXPECT_GT(pos, 200000);
  EXPECT_LE(pos, engine);
  EXPECT_GT(pos, engine - 100000) << "the engine's position, in microseconds";
  for (const char *can : {"CanPlay", "CanPause", "CanSeek", "CanGoNext", "CanGoPrevious"})
    EXPECT_TRUE(client->Get(can).toBool()) << can;

  frmMain->showMinimized();
  client->Call(kRoot, "Raise");
  EXPECT_FALSE(frmMain->isMinimized());
}

TEST_F(MprisTest, TransportCommandsDoWhatTheButtonsDo) {
  QueueAndPlay({4.0, 1.0});
  struct Step {
    const char *method, *status;
    bool queueTimer;
  } steps[] = {
      {"Pause", "Paused", false}, {"Play", "Playing", true},      {"PlayPause", "Paused", false},
      {"PlayPause", "Playing", true}, {"Stop", "Stopped", false}, {"PlayPause", "Playing", true},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.method);
    client->Call(kPlayer, s.method);
    EXPECT_EQ(client->Get("PlaybackStatus").toString(), s.status);
    EXPECT_EQ(frmMain->QueueOn(), s.queueTimer);
    EXPECT_EQ(frmMain->PlayTimer->isActive(), QString(s.status) == "Playing");
    if (QString(s.status) == "Stopped") {
      EXPECT_EQ(Display(), kIdle) << "Stop clears the display";
      EXPECT_EQ(client->Get("Position").toLongLong(), 0);
    }
    EXPECT_EQ(Selected(), 0) << "the queue stays on A";
  }
  Tools->UpdatePosition();
  EXPECT_LT(Tools->PlayPosition, 176400 / 2) << "Play after Stop starts A from its beginning";
}

TEST_F(MprisTest, NextAndPreviousWalkTheQueueAndWrapRoundIt) {
  QueueAndPlay({5.0, 5.0, 5.0});
  frmMain->ActionStopExecute();
  struct Step {
    const char *method;
    int entry;
  } steps[] = {{"Next", 1}, {"Next", 2}, {"Next", 0}, {"Previous", 2}, {"Previous", 1}, {"Previous", 0}};
  QStringList ids(3);
  for (const Step &s : steps) {
    SCOPED_TRACE(std::string(s.method) + " to " + std::to_string(s.entry));
    client->Call(kPlayer, s.method);
    EXPECT_EQ(Selected(), s.entry);
    EXPECT_EQ(frmMain->LabFile->text(), QString(QChar('A' + s.entry)));
    EXPECT_TRUE(Tools->IsPlaying());
    EXPECT_TRUE(frmMain->QueueOn()) << "the queue goes on after the entry";
    EXPECT_EQ(client->Title(), QString(QChar('A' + s.entry)));
    const QString id = client->TrackId();
    if (ids[s.entry].isEmpty())
      ids[s.entry] = id;
    EXPECT_EQ(id, ids[s.entry]) << "one id per queue entry";
  }
  EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 3);

  frmMain->QueList->clearSelection();
  client->Call(kPlayer, "Previous");
  EXPECT_EQ(Selected(), 2) << "from no selection back is the last entry";
}

TEST_F(MprisTest, SeekAndSetPositionGoThroughTheEngineAndSaySo) {
  QueueAndPlay({4.0, 2.0});
  TRecorder rec;
  client->Listen(rec);
  const QVariant id = QVariant::fromValue(QDBusObjectPath(client->TrackId()));
  const QVariant other = QVariant::fromValue(QDBusObjectPath("/org/korvane/elsewhere"));
  struct Step {
    const char *name, *method;
    QVariantList args;
    std::function<qint64(qint64 before)> expectUs; // null: nothing moves, no Seeked
  } steps[] = {
      {"to 2 s", "SetPosition", {id, 2 * kUs}, [](qint64) { return 2 * kUs; }},
      {"another track's id", "SetPosition", {other, 0LL}, nullptr},
      {"past the end", "SetPosition", {id, 9 * kUs}, nullptr},
      {"negative", "SetPosition", {id, -kUs}, nullptr},
      {"by +1 s", "Seek", {kUs}, [](qint64 before) { return before + kUs; }},
      {"before the start", "Seek", {-100 * kUs}, [](qint64) { return 0LL; }},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.name);
    rec.seeked.clear();
    const qint64 before = EngineUs();
    client->Call(kPlayer, s.method, s.args);
    if (!s.expectUs) {
      WaitFor(100);
      EXPECT_TRUE(rec.seeked.empty());
      EXPECT_GE(EngineUs(), before);
      continue;
    }
    const qint64 expect = s.expectUs(before);
    EXPECT_NEAR(double(EngineUs()), double(expect), 0.1 * kUs);
    ASSERT_TRUE(WaitFor(2000, [&] { return !rec.seeked.empty(); }));
    EXPECT_NEAR(double(rec.seeked[0]), double(expect), 0.1 * kUs);
  }

  struct UserStep {
    const char *name;
    std::function<void()> act;
  } userSteps[] = {
      {"forward picture", [] { emit frmMain->ImgButForward->Clicked(); }},
      {"Forward command", [] { frmMain->ActionForward->trigger(); }},
      {"reverse picture", [] { emit frmMain->ImgButReverse->Clicked(); }},
      {"a drag of the bar", [] { frmMain->TrackPlay->setSliderPosition(frmMain->TrackPlay->maximum() / 2); }},
  };
  for (const UserStep &s : userSteps) {
    SCOPED_TRACE(s.name);
    rec.seeked.clear();
    const qint64 before = EngineUs();
    s.act();
    ASSERT_TRUE(WaitFor(2000, [&] { return !rec.seeked.empty(); }));
    EXPECT_GT(qAbs(rec.seeked[0] - before), 100000) << "the song moved";
    EXPECT_NEAR(double(rec.seeked[0]), double(EngineUs()), 0.1 * kUs);
  }

  frmMain->ActionPauseExecute();
  const qint64 paused = EngineUs();
  client->Call(kPlayer, "SetPosition", {id, 3 * kUs});
  EXPECT_EQ(EngineUs(), paused) << "the engine does not seek while paused";
  frmMain->ActionPlayExecute();

  client->Call(kPlayer, "Seek", {10 * kUs});
  EXPECT_EQ(frmMain->LabFile->text(), "B") << "a seek past the end goes to the next entry";
}

TEST_F(MprisTest, VolumeIsTheVolumeBarBothWays) {
  struct Case {
    double set;
    int bar;
    double reads;
  } cases[] = {{0.5, 50, 0.5},   {0.0, 100, 0.0},  {1.7, 0, 1.0},       {-1.0, 100, 0.0},
               {1e300, 0, 1.0}, {-1e300, 100, 0.0}, {0.25, 75, 0.25},
               {std::nan(""), 75, 0.25}}; // no volume at all: the bar stays
  for (const Case &c : cases) {
    SCOPED_TRACE(c.set);
    EXPECT_TRUE(client->Set("Volume", c.set));
    EXPECT_EQ(frmMain->TrackVolume->value(), c.bar);
    EXPECT_EQ(Tools->GetVolume(), 100 - c.bar);
    EXPECT_DOUBLE_EQ(client->Get("Volume").toDouble(), c.reads);
  }
  frmMain->TrackVolume->setValue(30);
  EXPECT_DOUBLE_EQ(client->Get("Volume").toDouble(), 0.7);
}

TEST_F(MprisTest, OpenUriPlaysAFileAsAHandOverDoes) {
  QueueAndPlay({5.0});
  frmMain->ActionPauseExecute();
  const QString b = Song("b b.wav", 2.0);
  const QDBusMessage ok = client->Call(kPlayer, "OpenUri", {QUrl::fromLocalFile(b).toString()});
  EXPECT_EQ(ok.type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(frmMain->QueList->topLevelItemCount(), 2);
  EXPECT_EQ(frmMain->QueList->topLevelItem(1)->text(0), "b b.wav");
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(frmMain->LabFile->text(), "b b.wav");
  EXPECT_TRUE(Tools->IsPlaying());
  EXPECT_TRUE(frmMain->QueueOn());
  EXPECT_EQ(client->Title(), "b b.wav");

  // A name that is no UTF-8 comes percent-encoded byte by byte.
  const QByteArray odd = QFile::encodeName(Path("")) + "odd\xff.wav";
  ASSERT_EQ(::rename(QFile::encodeName(Song("odd.wav", 1.0)).constData(), odd.constData()), 0);
  const QString oddUri = "file://" + QString::fromLatin1(odd.toPercentEncoding("/"));
  EXPECT_EQ(client->Call(kPlayer, "OpenUri", {oddUri}).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(frmMain->QueList->topLevelItemCount(), 3);
  EXPECT_EQ(NativePath(frmMain->QueList->topLevelItem(2)->text(1)), odd);
  EXPECT_TRUE(Tools->IsPlaying());
  EXPECT_EQ(client->Metadata().value("xesam:url").toString(), oddUri);

  WriteBytes(Path("notes.mp3"), "no audio in here");
  for (const QString &refused : {QString("http://example.org/a.mp3"),
                                 QUrl::fromLocalFile(Path("gone.wav")).toString(), QString(""),
                                 QUrl::fromLocalFile(Path("notes.mp3")).toString()}) {
    SCOPED_TRACE(refused.toStdString());
    const QDBusMessage r = client->Call(kPlayer, "OpenUri", {refused});
    EXPECT_EQ(r.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(r.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(frmMain->QueList->topLevelItemCount(), 3);
    EXPECT_TRUE(Tools->IsPlaying()) << "the song playing goes on";
  }
  EXPECT_EQ(Boxes(), QStringList());
}

TEST_F(MprisTest, PropertiesChangeOnlyWhenTheirValuesDo) {
  QueueAndPlay({6.0, 6.0});
  TRecorder rec;
  client->Listen(rec);
  client->Sync();
  struct Step {
    const char *name;
    std::function<void()> act;
    QStringList keys; // empty: no signal at all
  } steps[] = {
      {"steady playing", [] { WaitFor(1200); }, {}},
      {"the same volume", [&] { client->Set("Volume", client->Get("Volume")); }, {}},
      {"pause button", [] { emit frmMain->ImgButPause->Clicked(); }, {"CanSeek", "PlaybackStatus"}},
      {"play button", [] { emit frmMain->ImgButPlay->Clicked(); }, {"CanSeek", "PlaybackStatus"}},
      {"volume bar", [] { frmMain->TrackVolume->setValue(40); }, {"Volume"}},
      {"the next entry", [&] { client->Call(kPlayer, "Next"); }, {"Metadata"}},
      {"stop button", [] { emit frmMain->ImgButStop->Clicked(); }, {"CanSeek", "PlaybackStatus"}},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.name);
    rec.changed.clear();
    s.act();
    client->Sync();
    if (s.keys.isEmpty()) {
      EXPECT_TRUE(rec.changed.empty()) << rec.ChangedKeys(0).join(",").toStdString();
      continue;
    }
    ASSERT_EQ(rec.changed.size(), 1u);
    EXPECT_EQ(rec.ChangedKeys(0), s.keys);
  }
}

TEST_F(MprisTest, TheMetadataSwitchesAtTheJoin) {
  // A plays long enough for the listener to be in place before the join.
  QueueAndPlay({1.5, 3.0});
  TRecorder rec;
  client->Listen(rec);
  client->Sync();
  rec.changed.clear(); // what the start of A sent, still on its way when listening began
  bool joined = false;
  QObject::connect(Tools, &TTools::SongJoined, bridge.get(), [&] { joined = true; });
  ASSERT_TRUE(WaitFor(5000, [&] { return joined; }));
  client->Sync();
  ASSERT_EQ(rec.changed.size(), 1u) << "one PropertiesChanged, at the join";
  EXPECT_EQ(rec.ChangedKeys(0), QStringList{"Metadata"}) << "still playing, and nothing else changed";
  EXPECT_EQ(client->Title(), "B");
  EXPECT_EQ(Selected(), 1);
  EXPECT_LT(client->Get("Position").toLongLong(), kUs) << "B from its start";
}

// A request from the bus has nobody at the screen to close a box: one per
// call would pile up. The failure shows in the state the caller reads.
TEST_F(MprisTest, AFailedRequestOpensNoBox) {
  QueueAndPlay({3.0});
  WriteBytes(Path("bad.mp3"), "not a song");
  frmMain->AppendToQueue("Bad", Path("bad.mp3"));
  EXPECT_EQ(client->Call(kPlayer, "Next").type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(client->Get("PlaybackStatus").toString(), "Stopped");
  EXPECT_TRUE(client->Metadata().isEmpty()) << "the song before is gone";
  EXPECT_EQ(Boxes(), QStringList());
  Tools->PlayFile(Path("bad.mp3"), "Bad"); // asked at the screen, it says why in a box
  EXPECT_EQ(Boxes(), QStringList{"Process Error"});
}

TEST_F(MprisTest, PlayerctlFollowsTheButtons) {
  if (!HavePlayerctl())
    GTEST_SKIP() << "no playerctl on this machine (Debian package playerctl)";
  QueueAndPlay({8.0});
  QProcess follow;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address);
  follow.setProcessEnvironment(env);
  follow.start("playerctl", {"-p", "korvane", "--follow", "status"});
  QStringList seen;
  auto sees = [&](const QString &status) {
    return WaitFor(3000, [&] {
      while (follow.canReadLine())
        seen << QString::fromUtf8(follow.readLine()).trimmed();
      return !seen.isEmpty() && seen.last() == status;
    });
  };
  EXPECT_TRUE(sees("Playing"));
  emit frmMain->ImgButPause->Clicked();
  EXPECT_TRUE(sees("Paused"));
  emit frmMain->ImgButPlay->Clicked();
  EXPECT_TRUE(sees("Playing"));
  emit frmMain->ImgButStop->Clicked();
  EXPECT_TRUE(sees("Stopped"));
  EXPECT_EQ(seen, (QStringList{"Playing", "Paused", "Playing", "Stopped"}));
  follow.kill();
  follow.waitForFinished(2000);
}

TEST_F(MprisTest, ShuffleAndLoopStatusAreTheQueuesBothWays) {
  EXPECT_EQ(client->Get("Shuffle").toBool(), false);
  EXPECT_EQ(client->Get("LoopStatus").toString(), "Playlist") << "repeat all, the default";
  TRecorder rec;
  client->Listen(rec);
  client->Sync();
  struct Step {
    const char *prop;
    QVariant value;
    bool shuffle;
    TRepeat repeat;
  } steps[] = {
      {"Shuffle", true, true, TRepeat::All},        {"LoopStatus", "Track", true, TRepeat::One},
      {"LoopStatus", "None", true, TRepeat::Off},   {"LoopStatus", "Sideways", true, TRepeat::Off},
      {"LoopStatus", "Playlist", true, TRepeat::All}, {"Shuffle", false, false, TRepeat::All},
  };
  for (const Step &st : steps) {
    SCOPED_TRACE(st.value.toString().toStdString());
    client->Set(st.prop, st.value);
    EXPECT_EQ(frmMain->PlayerSettings().Shuffle, st.shuffle);
    EXPECT_EQ(frmMain->PlayerSettings().Repeat, st.repeat);
    EXPECT_EQ(TPlayerSettings::Load(*Reg), frmMain->PlayerSettings()) << "kept in the settings";
    EXPECT_EQ(frmMain->ActionQueShuffle->isChecked(), st.shuffle) << "the popup shows it";
  }
  client->Sync();
  ASSERT_EQ(rec.changed.size(), 5u) << "one PropertiesChanged a change, none for a name unknown";
  EXPECT_EQ(rec.changed[1].value("LoopStatus").toString(), "Track");

  // The popup's change is heard on the bus.
  rec.changed.clear();
  frmMain->ActionRepeatOne->trigger();
  client->Sync();
  ASSERT_EQ(rec.changed.size(), 1u);
  EXPECT_EQ(rec.changed[0], (QVariantMap{{"LoopStatus", "Track"}}));

  if (!HavePlayerctl())
    return;
  EXPECT_EQ(Playerctl(bus.address, {"loop"}), "Track");
  Playerctl(bus.address, {"loop", "None"});
  Playerctl(bus.address, {"shuffle", "On"});
  EXPECT_EQ(frmMain->PlayerSettings().Repeat, TRepeat::Off);
  EXPECT_TRUE(frmMain->PlayerSettings().Shuffle);
  EXPECT_EQ(Playerctl(bus.address, {"shuffle"}), "On");
}

TEST_F(MprisTest, TheMetadataCarriesTagsLibraryRecordAndCover) {
  qputenv("XDG_CACHE_HOME", Path("cache").toUtf8());
  using namespace TagFixture;
  const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(100, 'j');
  const QByteArray frames =
      Frame(3, "TIT2", Text(Latin1, "Title")) + Frame(3, "TPE1", Text(Latin1, "Artist")) +
      Frame(3, "TALB", Text(Latin1, "Album")) + Frame(3, "TPE2", Text(Latin1, "Album Artist")) +
      Frame(3, "TRCK", Text(Latin1, "7/12")) +
      Frame(3, "APIC", QByteArray("\0image/jpeg\0\x03\0", 14) + jpeg);
  WriteBytes(Path("tagged.mp3"), Id3v2(3, frames) + Mp3Audio());
  QDir().mkpath(Path("album"));
  const QString inAlbum = Song("album/plain.wav", 3.0);
  WriteBytes(Path("album/Folder.JPG"), jpeg);
  const QString recorded = Song("recorded.wav", 3.0);
  ListMgr->SaveSong(recorded, "Lib Artist", "Lib Album", "Lib Title");

  struct Case {
    QString path;
    QVariantMap fields; // beside trackid, length, title and url
    QByteArray art;     // the bytes of the file artUrl names; empty: none
  } cases[] = {
      {Path("tagged.mp3"),
       {{"xesam:artist", QStringList{"Artist"}}, {"xesam:album", "Album"},
        {"xesam:albumArtist", QStringList{"Album Artist"}}, {"xesam:trackNumber", 7}},
       jpeg},
      {inAlbum, {}, jpeg},
      {recorded, {{"xesam:artist", QStringList{"Lib Artist"}}, {"xesam:album", "Lib Album"}}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    frmMain->ActionStopExecute();
    frmMain->QueList->clear();
    frmMain->AppendToQueue("entry", c.path);
    frmMain->PlayNextInQueue();
    QVariantMap m = client->Metadata();
    ASSERT_FALSE(m.isEmpty());
    EXPECT_GT(m.value("mpris:length").toLongLong(), 0);
    const QString art = m.take("mpris:artUrl").toString();
    for (const char *always : {"mpris:trackid", "mpris:length", "xesam:title", "xesam:url"})
      m.remove(always);
    EXPECT_EQ(m, c.fields) << QStringList(m.keys()).join(",").toStdString() << " "
                           << m.value("xesam:artist").toStringList().join(",").toStdString();
    if (c.art.isEmpty()) {
      EXPECT_TRUE(art.isEmpty()) << art.toStdString();
    } else {
      ASSERT_TRUE(art.startsWith("file:///")) << art.toStdString();
      EXPECT_EQ(ReadBytes(QUrl(art).toLocalFile()), c.art);
    }
  }
  const QStringList cached = QDir(Path("cache/korvane/covers")).entryList(QDir::Files);
  EXPECT_EQ(cached.size(), 1) << "the embedded cover, written once";
  qunsetenv("XDG_CACHE_HOME");
}

TEST_F(PlayerTest, WithoutABusTheBridgeStaysOffAndThePlayerPlays) {
  TMprisBridge bridge{QDBusConnection(QString())};
  EXPECT_FALSE(bridge.Registered());
  frmMain->AppendToQueue("A", Song("a.wav", 1.0));
  frmMain->PlayNextInQueue();
  EXPECT_TRUE(Tools->IsPlaying());
}

// The real program, in a copy of its folder, on a private bus.
class MprisProgram : public ::testing::Test {
protected:
  TTempProgramDir temp;
  TSilentAudio silent;
  TPrivateBus bus;
  QString Path(const QString &rel) const { return temp.Path(rel); }

  QProcessEnvironment Env(const QString &busAddress) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", temp.Path("run"));
    env.insert("XDG_CONFIG_HOME", temp.Path("config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    env.remove("DISPLAY");
    return env;
  }
  void SetUp() override {
    QDir().mkpath(temp.Path("run"));
    QFile::setPermissions(temp.Path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    CopyProgramDir(temp.Path("app"));
  }
  void Start(QProcess &p, const QString &busAddress, const QStringList &args) {
    p.setProcessEnvironment(Env(busAddress));
    p.start(temp.Path("app/korvane"), args);
    ASSERT_TRUE(p.waitForStarted(5000));
  }
  QString Song(const QString &name, double seconds) {
    TSine s;
    s.seconds = seconds;
    WriteWav(Path(name), s, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    return Path(name);
  }
};

TEST_F(MprisProgram, PlayerctlDrivesTheProgramAndQuitSavesAsExitDoes) {
  SKIP_WITHOUT_DBUS(bus);
  if (!HavePlayerctl())
    GTEST_SKIP() << "no playerctl on this machine (Debian package playerctl)";
  const QString skinFile = Path("app/Skins/skindata.dat");
  const QDateTime old = QDateTime::fromSecsSinceEpoch(946684800);
  {
    QFile f(skinFile);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(old, QFileDevice::FileModificationTime);
  }
  QProcess program;
  Start(program, bus.address, {Song("twenty.wav", 20.0)});
  auto ctl = [&](const QStringList &args) { return Playerctl(bus.address, args); };
  ASSERT_TRUE(WaitFor(10000, [&] { return ctl({"status"}) == "Playing"; }));
  EXPECT_EQ(ctl({"metadata", "title"}), "twenty.wav");
  const double pos = ctl({"position"}).toDouble();
  EXPECT_GT(pos, 0.0);
  EXPECT_LT(pos, 10.0);
  ctl({"position", "10"});
  EXPECT_GE(ctl({"position"}).toDouble(), 10.0);
  ctl({"volume", "0.5"});
  EXPECT_EQ(ctl({"volume"}), "0.500000");

  // A second start hands its file over and never takes the name.
  QDBusConnection watch = QDBusConnection::connectToBus(bus.address, "watch");
  const QString owner = watch.interface()->serviceOwner(kName);
  QProcess second;
  Start(second, bus.address, {Song("second.wav", 2.0)});
  ASSERT_TRUE(WaitFor(10000, [&] { return second.state() == QProcess::NotRunning; }));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(WaitFor(3000, [&] { return ctl({"metadata", "title"}) == "second.wav"; }));
  EXPECT_EQ(watch.interface()->serviceOwner(kName).value(), owner);

  ctl({"stop"});
  EXPECT_EQ(ctl({"status"}), "Stopped");
  TClient(watch).Call(kRoot, "Quit");
  ASSERT_TRUE(WaitFor(10000, [&] { return program.state() == QProcess::NotRunning; }));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(QFile::exists(Path("config/Quillane/Korvane.conf"))) << "the placement is saved";
  EXPECT_GT(QFileInfo(skinFile).lastModified(), old) << "the skin state is saved";
  EXPECT_FALSE(watch.interface()->isServiceRegistered(kName).value());
  QDBusConnection::disconnectFromBus("watch");
}

TEST_F(MprisProgram, WithoutASessionBusTheProgramRunsAndSaysNothing) {
  QProcess program;
  Start(program, "unix:path=" + Path("no-bus-here"), {Song("a.wav", 5.0)});
  WaitFor(1500);
  EXPECT_EQ(program.state(), QProcess::Running);
  program.terminate();
  program.waitForFinished(5000);
  const QString err = QString::fromUtf8(program.readAllStandardError());
  EXPECT_FALSE(err.contains("bus", Qt::CaseInsensitive)) << err.toStdString();
}

} // namespace

#include "MprisTest.moc"
