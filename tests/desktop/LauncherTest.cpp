// The install step's launcher: the menu entry and the icon it puts into the
// user's data folder for an installed program folder.
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "DesktopFixtures.h"
#include "TestHelpers.h"
#include "platform/desktop/DesktopEntry.h"

namespace {

struct Launcher : ::testing::Test {
  TDataHome home;
  TTempProgramDir temp;
  QString Install(const QString &folder, bool withIcon, TToolRun *run) const {
    QDir().mkpath(folder);
    const QString exe = folder + "/korvane"; // only its folder matters here
    if (withIcon)
      QFile::copy(BuiltProgramDir() + "/korvane.svg", folder + "/korvane.svg");
    *run = RunTool(KORVANE_DESKTOP_INSTALL, {exe});
    return exe;
  }
  QByteArray Read(const QString &file) const {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

TEST_F(Launcher, InstallsAVisibleEntryAndTheIcon) {
  TToolRun run;
  const QString folder = temp.Path(R"(opt/Music "$HOME" `x`)");
  Install(folder, true, &run);
  ASSERT_EQ(run.rc, 0) << run.output.toStdString();

  const QString entry = home.Path("applications/io.github.korvane.Korvane.desktop");
  EXPECT_EQ(ValidateEntry(entry), "");
  const QStringList lines = QString::fromUtf8(Read(entry)).split('\n');
  EXPECT_TRUE(lines.contains("Name=Korvane"));
  EXPECT_TRUE(lines.contains("Categories=AudioVideo;Audio;Player;"));
  EXPECT_TRUE(lines.contains("Icon=" + folder + "/korvane.svg"));
  EXPECT_FALSE(lines.join('\n').contains("NoDisplay"));

  const QByteArray icon = Read(home.Path("icons/hicolor/scalable/apps/korvane.svg"));
  EXPECT_EQ(icon, Read(folder + "/korvane.svg"));
  QXmlStreamReader svg(icon);
  ASSERT_TRUE(svg.readNextStartElement());
  EXPECT_EQ(svg.name(), QStringLiteral("svg"));
  while (!svg.atEnd())
    svg.readNext();
  EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
}

// An earlier install named its entry after the program alone: the same
// program's goes, so the menu lists it once; another program's stays.
TEST_F(Launcher, TheSameProgramsEntryUnderTheOldNameMakesWay) {
  struct Case {
    const char *name;
    bool sameProgram;
  } cases[] = {{"this program's", true}, {"another program's", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = temp.Path("opt");
    const QString exe = c.sameProgram ? folder + "/korvane" : temp.Path("elsewhere/korvane");
    const QString old = home.Path("applications/korvane.desktop");
    QDir().mkpath(home.Path("applications"));
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nName=Korvane\nExec=" + ExecCommandLine(exe).toUtf8() + "\n");
    f.close();
    TToolRun run;
    Install(folder, true, &run);
    ASSERT_EQ(run.rc, 0) << run.output.toStdString();
    EXPECT_TRUE(QFile::exists(home.Path("applications/io.github.korvane.Korvane.desktop")));
    EXPECT_EQ(QFile::exists(old), !c.sameProgram);
  }
}

TEST_F(Launcher, AProgramFolderWithoutItsIconIsRefused) {
  TToolRun run;
  Install(temp.Path("opt"), false, &run);
  EXPECT_NE(run.rc, 0);
  EXPECT_TRUE(run.output.contains("korvane.svg")) << run.output.toStdString();
  EXPECT_FALSE(QFile::exists(home.Path("applications/io.github.korvane.Korvane.desktop")));
}

} // namespace
