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
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(temp.Path("korvane"), {});
  ASSERT_TRUE(program.waitForStarted(5000));

  // The window opens centred: its top-left corner is here.
  const int x = (1280 - 768) / 2, y = (1024 - 560) / 2;
  QMap<QString, QString> px;
  auto at = [&](int dx, int dy) { return px.value(QString("%1,%2").arg(x + dx).arg(y + dy)); };
  WaitFor(15000, [&] {
    QProcess shot;
    shot.setProcessEnvironment(env);
    shot.start(QStringLiteral(KORVANE_XSHOT),
               {QString::number(x), QString::number(y), QString::number(x + 5),
                QString::number(y + 60), QString::number(x), QString::number(y + 60),
                QString::number(x + 384), QString::number(y + 300), QString::number(x - 1),
                QString::number(y + 60), QString::number(x + 768), QString::number(y + 60)});
    shot.waitForFinished(10000);
    px.clear();
    for (const QString &line : QString::fromUtf8(shot.readAllStandardOutput()).split('\n')) {
      auto kv = line.split('=');
      if (kv.size() == 2)
        px[kv[0]] = kv[1];
    }
    // On a busy machine the cards may be painted before the shape cuts the
    // corners: wait for the whole picture, not its first piece.
    return at(5, 60) == "#4682b4" && at(0, 60) == "#000000" && at(0, 0) == "#ffffff" &&
           at(-1, 60) == "#ffffff" && at(768, 60) == "#ffffff";
  });
  EXPECT_EQ(at(5, 60), "#4682b4") << "steel-blue card interior";
  EXPECT_EQ(at(0, 60), "#000000") << "black outline on the left edge";
  EXPECT_EQ(at(0, 0), "#ffffff") << "the rounded corner shows the desktop";
  EXPECT_EQ(at(-1, 60), "#ffffff") << "left of the window is desktop";
  EXPECT_EQ(at(768, 60), "#ffffff") << "the window is 768 wide";

  program.kill();
  program.waitForFinished(3000);
}

} // namespace
