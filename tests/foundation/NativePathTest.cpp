// File names as bytes: every name the system can give survives the trip
// through a QString, and text names read as the text they are.
#include <QFile>
#include <gtest/gtest.h>

#include "platform/base/NativePath.h"

namespace {

TEST(NativePath, EveryNameComesBackAsItsBytes) {
  struct Case {
    const char *name;
    QByteArray bytes;
    bool text; // reads as the UTF-8 text it is
  } cases[] = {
      {"plain", "/music/a b.wav", true},
      {"UTF-8 of two, three and four bytes", "/m/\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB5.mp3", true},
      {"a Latin-1 byte", "/m/bad\xFF.wav", false},
      {"a sequence cut short", "/m/\xE2\x82.wav", false},
      {"a sequence cut short at the end", "/m/x\xC3", false},
      {"an overlong slash", "/m/\xC0\xAF.wav", false},
      {"an encoded surrogate", "/m/\xED\xB2\x80.wav", false},
      {"past U+10FFFF", "/m/\xF4\x90\x80\x80", false},
      {"a lone continuation byte", "/m/\x80", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = PathFromNative(c.bytes);
    EXPECT_EQ(NativePath(path), c.bytes);
    if (c.text)
      EXPECT_EQ(path, QString::fromUtf8(c.bytes));
    else
      EXPECT_NE(QFile::encodeName(path), c.bytes) << "Qt alone would lose it";
  }
  // A byte-order mark is a character like any other in a name, also where a
  // run of text starts: the name's start, or after an escaped byte.
  for (const QByteArray &bom : {QByteArray("\xEF\xBB\xBF" "a.wav"), QByteArray("/m/\xFF\xEF\xBB\xBF.wav")}) {
    EXPECT_EQ(NativePath(PathFromNative(bom)), bom);
    EXPECT_TRUE(PathFromNative(bom).contains(QChar(0xFEFF)));
  }
  // A character above the basic plane next to an escaped byte stays whole.
  const QByteArray mixed("\xF0\x9F\x8E\xB5\xFF");
  EXPECT_EQ(PathFromNative(mixed).size(), 3);
  EXPECT_EQ(NativePath(PathFromNative(mixed)), mixed);
}

} // namespace
