// What the shared install puts on the desktop beside the program folder: the
// menu entry and the AppStream description, as the desktop's own tools read them.
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "DesktopFixtures.h"
#include "TestHelpers.h"
#include "platform/desktop/DesktopEntry.h"

namespace {

const QString kDist = QStringLiteral(KORVANE_TEST_BINARY_DIR) + "/dist/";

TEST(PackageFiles, TheMenuEntryStartsTheInstalledProgram) {
  const QString entry = kDist + ProgramId + ".desktop";
  EXPECT_EQ(ValidateEntry(entry), "");
  const QString exe = QStringLiteral(KORVANE_INSTALL_PREFIX) + "/lib/korvane/korvane";
  EXPECT_EQ(ReadEntryValue(entry, "Exec"), ExecCommandLine(exe));
  EXPECT_EQ(ReadEntryValue(entry, "Icon"), ProgramIconFile(exe));
  EXPECT_EQ(ReadEntryValue(entry, "Name"), "Korvane");
}

TEST(PackageFiles, TheMetainfoValidatesAndNamesWhatTheProgramIs) {
  const QString file = kDist + ProgramId + ".metainfo.xml";
  if (QStandardPaths::findExecutable("appstreamcli").isEmpty())
    ADD_FAILURE() << "no appstreamcli here (Debian package appstream)";
  else {
    const TToolRun v = RunTool("appstreamcli", {"validate", "--no-net", "--explain", file});
    EXPECT_EQ(v.rc, 0) << v.output.toStdString();
    EXPECT_FALSE(v.output.contains("W:") || v.output.contains("E:")) << v.output.toStdString();
  }

  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&f);
  QString id, launchable, release;
  QStringList types;
  QSize shot;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement)
      continue;
    const auto name = xml.name();
    if (name == QStringLiteral("release"))
      release = xml.attributes().value("version").toString();
    else if (name == QStringLiteral("image"))
      shot = QSize(xml.attributes().value("width").toInt(), xml.attributes().value("height").toInt());
    else if (name == QStringLiteral("id"))
      id = xml.readElementText();
    else if (name == QStringLiteral("launchable"))
      launchable = xml.readElementText();
    else if (name == QStringLiteral("mediatype"))
      types << xml.readElementText();
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(id, ProgramId);
  EXPECT_EQ(launchable, QString(ProgramId) + ".desktop");
  EXPECT_EQ(release, KORVANE_VERSION);
  EXPECT_EQ(types, WavMimeTypes + Mp3MimeTypes + FlacMimeTypes) << "the types of the Play With entries";
  // The screenshot the metainfo names is the one in the tree, at its stated size.
  EXPECT_EQ(QImage(QStringLiteral(KORVANE_SOURCE_DIR) + "/dist/screenshots/main-window.png").size(), shot);
}

} // namespace
