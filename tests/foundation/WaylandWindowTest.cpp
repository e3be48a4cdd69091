// The program as a native client of a Wayland compositor: Weston, headless,
// in a session that also offers an X server, as XWayland does on a desktop. A
// window that shows in Weston's picture is a Wayland one: Weston here runs no
// XWayland, and the X server is another.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QtEndian>
#include <gtest/gtest.h>

#include "TestHelpers.h"

namespace {

const QString kSocket = "korvane-test";
const QString kMpris = "org.mpris.MediaPlayer2.korvane";
const QString kMprisPath = "/org/mpris/MediaPlayer2";

// White desktop, no panel, no animations: the window is all there is to see.
const QByteArray kWestonIni = "[core]\nidle-time=0\n"
                              "[shell]\nbackground-color=0xffffffff\npanel-position=none\n"
                              "locking=false\nanimation=none\nstartup-animation=none\n";

QString WhyNotHere() {
  for (const char *tool : {"weston", "weston-screenshooter", "dbus-daemon", "Xvfb"})
    if (QStandardPaths::findExecutable(tool).isEmpty())
      return QString("no %1 here (Debian packages weston, dbus and xvfb)").arg(tool);
  if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         "/platforms/libqwayland-generic.so"))
    return "no Qt Wayland platform plugin here (Debian package qt6-wayland)";
  return QString();
}

// A second of silence as a 16-bit stereo WAV file.
QByteArray SilentWav() {
  const quint32 data = 44100 * 4;
  QByteArray b;
  auto u32 = [&](quint32 v) { b.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 4); };
  auto u16 = [&](quint16 v) { b.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 2); };
  b += "RIFF";
  u32(36 + data);
  b += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(2);
  u32(44100);
  u32(44100 * 4);
  u16(4);
  u16(16);
  b += "data";
  u32(data);
  b.append(QByteArray(int(data), '\0'));
  return b;
}

class WaylandWindow : public ::testing::Test {
protected:
  TTempProgramDir temp;
  QProcess weston;
  TPrivateBus bus;
  TXServer x; // DISPLAY of the session, which the program must pass over

  void TearDown() override {
    weston.terminate();
    if (!weston.waitForFinished(3000))
      weston.kill();
  }
  bool StartWeston() {
    QDir().mkpath(temp.Path("run"));
    QFile::setPermissions(temp.Path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    temp.WriteFile("weston.ini", kWestonIni);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", temp.Path("run"));
    weston.setProcessEnvironment(env);
    weston.setStandardOutputFile(temp.Path("weston.log"));
    weston.setStandardErrorFile(temp.Path("weston.log"));
    // The pixman renderer draws what the screenshot reads; --debug lets the
    // screenshooter in.
    weston.start("weston", {"--backend=headless-backend.so", "--use-pixman", "--width=1280",
                            "--height=1024", "--socket=" + kSocket,
                            "--config=" + temp.Path("weston.ini"), "--debug"});
    return weston.waitForStarted(5000) &&
           WaitFor(10000, [&] { return QFileInfo::exists(temp.Path("run/") + kSocket); });
  }
  QProcessEnvironment ProgramEnv() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.Display());
    env.remove("QT_QPA_PLATFORM"); // the session decides, as at a desktop's login
    env.insert("XDG_SESSION_TYPE", "wayland");
    env.insert("XDG_CURRENT_DESKTOP", "GNOME");
    env.insert("WAYLAND_DISPLAY", kSocket);
    env.insert("XDG_RUNTIME_DIR", temp.Path("run"));
    env.insert("XDG_CONFIG_HOME", temp.Path("config"));
    env.insert("XDG_DATA_HOME", temp.Path("data"));
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address);
    // Under AddressSanitizer: Qt's Wayland client and Mesa keep no frame
    // pointers, and the leak suppressions for their exit need their frames.
    if (env.contains("ASAN_OPTIONS"))
      env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":fast_unwind_on_malloc=0");
    return env;
  }
  QImage Screenshot() {
    QDir shots(temp.Path("shots"));
    shots.removeRecursively();
    QDir().mkpath(shots.path());
    QProcess shooter;
    shooter.setProcessEnvironment(ProgramEnv());
    shooter.setWorkingDirectory(shots.path());
    shooter.start("weston-screenshooter", {});
    shooter.waitForFinished(10000);
    const QStringList files = shots.entryList({"*.png"});
    return files.isEmpty() ? QImage() : QImage(shots.filePath(files.first()));
  }
};

// Where the window lies in a screenshot of the white desktop: the box around
// every pixel that is not white.
QRect DrawnBox(const QImage &img) {
  QRect box;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((row[x] & 0xffffff) != 0xffffff)
        box |= QRect(x, y, 1, 1);
  }
  return box;
}

bool HasColour(const QImage &img, QRgb colour) {
  for (int y = 0; y < img.height(); ++y) {
    const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((row[x] & 0xffffff) == (colour & 0xffffff))
        return true;
  }
  return false;
}

TEST_F(WaylandWindow, SeeThroughCornersHandOverAndAQuitThatKeepsThePlacement) {
  if (const QString why = WhyNotHere(); !why.isEmpty())
    GTEST_SKIP() << why.toStdString();
  ASSERT_TRUE(StartWeston()) << temp.ReadFile("weston.log").toStdString();
  ASSERT_TRUE(bus.Start(temp.Path("bus")));
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb did not start";
  CopyProgramDir(temp.Path("app"));
  // Placed here by an earlier start on X11; the compositor will not have it.
  temp.WriteFile("config/Quillane/Korvane.conf", "[frmMain]\nLeft=123\nTop=77\n");
  temp.WriteFile("second.wav", SilentWav());

  QProcess program;
  program.setProcessEnvironment(ProgramEnv());
  program.start(temp.Path("app/korvane"), {});
  ASSERT_TRUE(program.waitForStarted(5000));

  QImage shot;
  QRect box;
  const QRgb steel = qRgb(0x46, 0x82, 0xb4);
  auto px = [&](int dx, int dy) { return shot.pixel(box.x() + dx, box.y() + dy) & 0xffffff; };
  // Until the window is there and painted whole.
  WaitFor(15000, [&] {
    shot = Screenshot().convertToFormat(QImage::Format_RGB32);
    box = DrawnBox(shot);
    return box.width() == 768 && box.height() == 560 && px(5, 60) == (steel & 0xffffff);
  });
  ASSERT_FALSE(shot.isNull()) << "weston-screenshooter took no picture";
  EXPECT_EQ(box.size(), QSize(768, 560)) << "the window alone is drawn on the desktop";
  EXPECT_EQ(px(5, 60), steel & 0xffffff) << "steel-blue card interior";
  EXPECT_EQ(px(0, 60), 0u) << "black outline on the left edge";
  for (const QPoint corner : {QPoint(0, 0), QPoint(767, 0), QPoint(0, 559), QPoint(767, 559)})
    EXPECT_EQ(px(corner.x(), corner.y()), 0xffffffu) << "the rounded corner at " << corner.x()
                                                     << "," << corner.y() << " shows the desktop";
  EXPECT_FALSE(HasColour(shot, qRgb(0, 128, 255))) << "no pixel of the colour key is shown";

  // A second start hands its file to the first and ends; the first plays it.
  QDBusConnection client = QDBusConnection::connectToBus(bus.address, "wayland-test");
  const QString owner = client.interface()->serviceOwner(kMpris);
  EXPECT_FALSE(owner.isEmpty()) << "the first instance has the media controls";
  QProcess second;
  second.setProcessEnvironment(ProgramEnv());
  second.start(temp.Path("app/korvane"), {temp.Path("second.wav")});
  ASSERT_TRUE(WaitFor(10000, [&] { return second.state() == QProcess::NotRunning; }));
  EXPECT_EQ(second.exitCode(), 0);
  QDBusInterface props(kMpris, kMprisPath, "org.freedesktop.DBus.Properties", client);
  auto title = [&] {
    const QDBusReply<QDBusVariant> m = props.call("Get", "org.mpris.MediaPlayer2.Player", "Metadata");
    return m.isValid() ? qdbus_cast<QVariantMap>(m.value().variant())["xesam:title"].toString() : QString();
  };
  EXPECT_TRUE(WaitFor(5000, [&] { return title() == "second.wav"; })) << title().toStdString();
  EXPECT_EQ(client.interface()->serviceOwner(kMpris).value(), owner);

  QDBusInterface(kMpris, kMprisPath, "org.mpris.MediaPlayer2", client).call("Quit");
  ASSERT_TRUE(WaitFor(10000, [&] { return program.state() == QProcess::NotRunning; }));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  QSettings saved(temp.Path("config/Quillane/Korvane.conf"), QSettings::IniFormat);
  EXPECT_EQ(saved.value("frmMain/Width").toString(), "768") << "the placement is saved at exit";
  EXPECT_EQ(saved.value("frmMain/Left").toString(), "123") << "not overwritten by (0,0)";
  EXPECT_EQ(saved.value("frmMain/Top").toString(), "77");
  const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
  EXPECT_TRUE(errors.isEmpty()) << "refused placement and activation pass without a word: "
                                << errors.toStdString();
  QDBusConnection::disconnectFromBus("wayland-test");
}

} // namespace
