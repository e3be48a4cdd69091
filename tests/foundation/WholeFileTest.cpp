// Reading a file whole: a regular file under the stated size, and a reason
// for anything else, without waiting on a FIFO or reading a device for ever.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/base/WholeFile.h"

namespace {

TEST(WholeFile, OnlyARegularFileUnderItsLimitIsRead) {
  QTemporaryDir dir;
  auto path = [&](const char *name) { return dir.filePath(name); };
  auto write = [&](const char *name, const QByteArray &bytes) {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  write("small", "0123456789");
  write("empty", "");
  ASSERT_EQ(mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", path("zero")));
  ASSERT_TRUE(QFile::link(path("small"), path("link")));
  struct Case {
    const char *what;
    QString path;
    qint64 limit;
    TWholeFile::TFault fault;
    QByteArray bytes;
    const char *error;
  } cases[] = {
      {"a file", path("small"), 10, TWholeFile::None, "0123456789", ""},
      {"an empty file", path("empty"), 10, TWholeFile::None, "", ""},
      {"a link to a file", path("link"), 10, TWholeFile::None, "0123456789", ""},
      {"a file a byte too large", path("small"), 9, TWholeFile::TooLarge, "", "is larger than 9 bytes"},
      {"nothing", path("gone"), 10, TWholeFile::Missing, "", "no such file"},
      {"a FIFO nobody writes", path("fifo"), 10, TWholeFile::NotRegular, "", "is a FIFO"},
      {"a link to /dev/zero", path("zero"), 1 << 20, TWholeFile::NotRegular, "", "is a device"},
      {"a folder", dir.path(), 10, TWholeFile::NotRegular, "", "is a folder"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const TWholeFile r = ReadWholeFile(c.path, c.limit);
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.bytes, c.bytes);
  }
  // A size the system does not state is no way past the limit.
  EXPECT_FALSE(ReadWholeFile("/proc/self/status", 1 << 20).bytes.isEmpty());
  EXPECT_EQ(ReadWholeFile("/proc/self/status", 8).fault, TWholeFile::TooLarge);
}

} // namespace
