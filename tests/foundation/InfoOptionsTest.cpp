// korvane --help and --version: they answer on standard output and end, with
// no window, no settings and no running instance touched.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestHelpers.h"

namespace {

TEST(InfoOptions, HelpAndVersionPrintAndEndTouchingNothing) {
  struct Case {
    const char *option;
    const char *starts; // what standard output begins with
  } cases[] = {
      {"--help", "Usage: korvane [FILE|PLAYLIST]...\n"},
      {"-h", "Usage: korvane [FILE|PLAYLIST]...\n"},
      {"--version", "korvane " KORVANE_VERSION "\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.option);
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A place a first instance would claim, and settings it would write.
    env.insert("XDG_RUNTIME_DIR", home.path() + "/run");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "none-such"); // any window would fail to start
    QDir().mkpath(home.path() + "/run");
    p.setProcessEnvironment(env);
    p.start(BuiltProgramDir() + "/korvane", {c.option, "/no/such/song.mp3"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(c.starts)) << out.toStdString();
    EXPECT_EQ(p.readAllStandardError(), QByteArray());
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"run"});
    EXPECT_TRUE(QDir(home.path() + "/run").isEmpty()) << "no instance claimed";
  }
}

} // namespace
