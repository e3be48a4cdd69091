// The one safe write: what sits at the name is never opened, a failure
// leaves the old file whole, and no temporary outlives its write.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestHelpers.h"
#include "platform/base/SafeFile.h"

namespace {

struct SafeFile : ::testing::Test {
  QTemporaryDir dir;
  QString Path(const QString &name) const { return dir.filePath(name); }
  QByteArray Read(const QString &name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
  }
  void Write(const QString &name, const QByteArray &bytes) const {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QStringList Temporaries() const {
    return QDir(dir.path()).entryList({QString("*") + SafeFileTempSuffix}, QDir::Hidden | QDir::Files);
  }
};

TEST_F(SafeFile, WhatSitsAtTheNameDecidesAndNothingItNamesIsWritten) {
  Write("thesis.txt", "my thesis");
  Write("old.dat", "old");
  ASSERT_TRUE(QFile::link(Path("thesis.txt"), Path("link.dat")));
  ASSERT_EQ(mkfifo(QFile::encodeName(Path("fifo.dat")).constData(), 0600), 0);
  QDir().mkpath(Path("folder.dat"));
  struct Case {
    const char *what;
    QString path;
    const char *why; // empty: written
  } cases[] = {
      {"nothing", Path("new.dat"), ""},
      {"a file", Path("old.dat"), ""},
      {"a link: the link is replaced, not the file it names", Path("link.dat"), ""},
      {"a FIFO: never opened, so never waited on", Path("fifo.dat"), "is a FIFO"},
      {"a folder", Path("folder.dat"), "is a folder"},
      {"a device", "/dev/null", "is a device"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QString why;
    EXPECT_EQ(ReplaceFileAtomically(c.path, "new", &why), !*c.why);
    EXPECT_EQ(why, c.why);
    if (!*c.why) {
      EXPECT_TRUE(QFileInfo(c.path).isFile() && !QFileInfo(c.path).isSymLink());
      EXPECT_EQ(Read(QFileInfo(c.path).fileName()), "new");
    }
  }
  EXPECT_EQ(Read("thesis.txt"), "my thesis");
  EXPECT_FALSE(QFileInfo(Path("fifo.dat")).isFile());
  EXPECT_TRUE(QFileInfo(Path("folder.dat")).isDir());
  EXPECT_EQ(Temporaries(), QStringList());
}

TEST_F(SafeFile, AReplacedFileKeepsItsModeAndANewOneGetsTheUmasks) {
  auto mode = [&](const char *name) {
    struct stat st {};
    return stat(QFile::encodeName(Path(name)).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  Write("private.dat", "old");
  ASSERT_EQ(chmod(QFile::encodeName(Path("private.dat")).constData(), 0600), 0);
  const mode_t mask = umask(022);
  EXPECT_TRUE(ReplaceFileAtomically(Path("private.dat"), "new"));
  EXPECT_TRUE(ReplaceFileAtomically(Path("fresh.dat"), "new"));
  umask(mask);
  EXPECT_EQ(mode("private.dat"), 0600u);
  EXPECT_EQ(mode("fresh.dat"), 0644u);
}

TEST_F(SafeFile, AFullDiskSaysSoAndLeavesTheOldFileWhole) {
  Write("library.dat", QByteArray(100, 'o'));
  QString why;
  {
    TFileSizeLimit disk(1000);
    EXPECT_FALSE(ReplaceFileAtomically(Path("library.dat"), QByteArray(5000, 'n'), &why));
  }
  EXPECT_EQ(why, "File too large"); // the system's reason, not "Unknown error"
  EXPECT_EQ(Read("library.dat"), QByteArray(100, 'o'));
  EXPECT_EQ(Temporaries(), QStringList());
}

TEST_F(SafeFile, KeepingAnExistingFileRefusesOneMadeMeanwhile) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "replaced");
    QFile::remove(Path("out.wav"));
    TSafeFile f;
    QString why;
    ASSERT_TRUE(f.Create(Path("out.wav"), &why)) << why.toStdString();
    ASSERT_TRUE(f.TempPath().startsWith(dir.path() + "/."));
    Write("out.wav", "another run's");
    bool existed = false;
    EXPECT_EQ(f.Commit({.sync = true, .keepExisting = keep}, &why, &existed), !keep);
    EXPECT_EQ(existed, keep);
    EXPECT_EQ(Read("out.wav"), keep ? QByteArray("another run's") : QByteArray());
    EXPECT_EQ(Temporaries(), QStringList());
  }
}

} // namespace
