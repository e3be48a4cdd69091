// The main window on a real X server without window manager or compositor:
// centred, steel-blue cards, the rounded corners cut out by the shape.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "TestHelpers.h"

namespace {

TEST(RealWindow, CentredCardsWithSeeThroughCorners) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty())
    GTEST_SKIP() << "no Xvfb here";
  TTempProgramDir temp;
  QDir().mkpath(temp.Path("run"));
  QFile::setPermissions(temp.Path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile::copy(BuiltProgramDir() + "/korvane", temp.Path("korvane"));
  QFile::setPermissions(temp.Path("korvane"), QFile::ReadOwner | QFile::ExeOwner);

  TXServer server;
  ASSERT_FALSE(server.Display().isEmpty());
  QProcessEnvironment env = server.Env();
  env.insert("XDG_RUNTIME_DIR", temp.Path("run"));
  env.insert("XDG_CONFIG_HOME", temp.Path("config"));
  // Listening before the program starts, so the window's own events are seen
  // however slowly it comes up (a loaded machine, a sanitized build).
  QProcess events;
  events.setProcessEnvironment(env);
  events.start(QStringLiteral(KORVANE_XWAIT), {"60000"});
  ASSERT_TRUE(events.waitForStarted(5000));
  ASSERT_TRUE(WaitFor(60000, [&] { return events.canReadLine(); })) << "xwait did not start";
  ASSERT_EQ(events.readLine().trimmed(), "ready");

  QProcess program;
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(temp.Path("korvane"), {});
  ASSERT_TRUE(program.waitForStarted(5000));
  auto ended = [&] {
    return ::testing::Message() << "the program ended before its window was shown (exit status "
                                << program.exitCode() << "):\n"
                                << program.readAll().toStdString();
  };
  // The window mapped, shaped and exposed, or the program gone; 60 s is only
  // the last guard.
  WaitFor(60000, [&] {
    return events.state() == QProcess::NotRunning || program.state() == QProcess::NotRunning;
  });
  ASSERT_EQ(program.state(), QProcess::Running) << ended();
  events.waitForFinished(1000);
  ASSERT_EQ(events.exitCode(), 0) << "no shaped window was shown within 60 s";
  const QString window = QString::fromUtf8(events.readAll()).trimmed();

  // The window opens centred: its top-left corner is here.
  const int x = (1280 - 768) / 2, y = (1024 - 560) / 2;
  EXPECT_EQ(window, QString("window %1 %2 768 560").arg(x).arg(y));
  QMap<QString, QString> px;
  auto at = [&](int dx, int dy) { return px.value(QString("%1,%2").arg(x + dx).arg(y + dy)); };
  // Exposed, it paints at once: the picture is whole within moments, not the
  // guard's bound.
  WaitFor(60000, [&] {
    if (program.state() != QProcess::Running)
      return true;
    QProcess shot;
    shot.setProcessEnvironment(env);
    shot.start(QStringLiteral(KORVANE_XSHOT),
               {QString::number(x), QString::number(y), QString::number(x + 5),
                QString::number(y + 60), QString::number(x), QString::number(y + 60),
                QString::number(x + 384), QString::number(y + 300), QString::number(x - 1),
                QString::number(y + 60), QString::number(x + 768), QString::number(y + 60)});
    shot.waitForFinished(30000);
    px.clear();
    for (const QString &line : QString::fromUtf8(shot.readAllStandardOutput()).split('\n')) {
      auto kv = line.split('=');
      if (kv.size() == 2)
        px[kv[0]] = kv[1];
    }
    return at(5, 60) == "#4682b4" && at(0, 60) == "#000000" && at(0, 0) == "#ffffff" &&
           at(-1, 60) == "#ffffff" && at(768, 60) == "#ffffff";
  });
  ASSERT_EQ(program.state(), QProcess::Running) << ended();
  EXPECT_EQ(at(5, 60), "#4682b4") << "steel-blue card interior";
  EXPECT_EQ(at(0, 60), "#000000") << "black outline on the left edge";
  EXPECT_EQ(at(0, 0), "#ffffff") << "the rounded corner shows the desktop";
  EXPECT_EQ(at(-1, 60), "#ffffff") << "left of the window is desktop";
  EXPECT_EQ(at(768, 60), "#ffffff") << "the window is 768 wide";

  program.kill();
  program.waitForFinished(3000);
}

} // namespace
