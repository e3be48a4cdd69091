// The rip log's checksum line: what sha256sum says of the lines before it,
// and every changed byte caught, by the check and by korvane-convert
// --check-log as a user runs it.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "platform/cd/LogSeal.h"

namespace {

const QByteArray kLog = "-- Importing CD Track to WAV --\n"
                        " Source: /dev/sr0/Track01.cda\n"
                        " AccurateRip v1: 0A1B2C3D  v2: 4E5F6071  CRC450: 8293A4B5\n"
                        " Accurately ripped (confidence 12, v2)\n"
                        "AccurateRip disc ID: 002-00000914-00001b2c-0a00c802\n";

QByteArray Sha256Sum(const QByteArray &text) {
  QProcess p;
  p.start("sha256sum", {"-"});
  p.write(text);
  p.closeWriteChannel();
  p.waitForFinished(10000);
  return p.readAllStandardOutput().left(64);
}

TEST(LogSeal, TheLastLineIsTheSha256OfTheLinesBeforeIt) {
  const QByteArray sealed = LogSeal::Seal(kLog);
  ASSERT_TRUE(sealed.startsWith(kLog));
  EXPECT_EQ(sealed.mid(kLog.size()), "Log checksum: " + Sha256Sum(kLog) + "\n");
  EXPECT_EQ(LogSeal::Check(sealed), LogSeal::TCheck::Matches);
  // Its last line end lost, it still checks.
  EXPECT_EQ(LogSeal::Check(sealed.chopped(1)), LogSeal::TCheck::Matches);
}

TEST(LogSeal, EveryChangedByteIsCaught) {
  const QByteArray sealed = LogSeal::Seal(kLog);
  for (qsizetype i = 0; i < sealed.size(); ++i) {
    QByteArray changed = sealed;
    changed[i] = char(changed[i] ^ 0x01);
    EXPECT_NE(LogSeal::Check(changed), LogSeal::TCheck::Matches) << "byte " << i;
  }
  struct Case {
    const char *name;
    QByteArray log;
    LogSeal::TCheck want;
  } cases[] = {
      {"a line added after the checksum", sealed + "Accurately ripped\n", LogSeal::TCheck::NoChecksum},
      {"a line taken out", sealed.mid(sealed.indexOf('\n') + 1), LogSeal::TCheck::Changed},
      {"no checksum line", kLog, LogSeal::TCheck::NoChecksum},
      {"a short checksum", kLog + "Log checksum: 0123\n", LogSeal::TCheck::NoChecksum},
      {"empty", "", LogSeal::TCheck::NoChecksum},
  };
  for (const Case &c : cases)
    EXPECT_EQ(LogSeal::Check(c.log), c.want) << c.name;
}

TEST(LogSeal, TheCommandSaysWhichLogsStillMatch) {
  QTemporaryDir dir;
  const QString good = dir.path() + "/good.log", changed = dir.path() + "/changed.log";
  QByteArray bytes = LogSeal::Seal(kLog);
  QFile g(good);
  ASSERT_TRUE(g.open(QIODevice::WriteOnly) && g.write(bytes) == bytes.size());
  g.close();
  bytes.replace("confidence 12", "confidence 13");
  QFile c(changed);
  ASSERT_TRUE(c.open(QIODevice::WriteOnly) && c.write(bytes) == bytes.size());
  c.close();

  struct Case {
    QStringList files;
    int code;
    QString out;
  } cases[] = {
      {{good}, 0, good + ": OK, the log matches its checksum\n"},
      {{good, changed}, 1,
       good + ": OK, the log matches its checksum\n" + changed +
           ": CHANGED, the log does not match its checksum\n"},
      {{dir.path() + "/missing.log"}, 2, ""},
      {{}, 2, ""},
  };
  for (const Case &k : cases) {
    QProcess p;
    p.start(BuiltProgramDir() + "/korvane-convert", QStringList{"--check-log"} + k.files);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), k.code) << k.files.join(' ').toStdString();
    EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardOutput()), k.out);
  }
}

} // namespace
