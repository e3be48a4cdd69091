// The settings store: typed reads with their defaults, and the window placement.
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "settings/Regdata.h"

namespace {

struct ReadCase {
  const char *stored; // raw text in the settings file; nullptr: value absent
  QString asString;
  int asInt;
  bool asBool;
};

class SettingsStore : public ::testing::Test {
protected:
  TTempProgramDir temp;
  QString file = temp.SettingsFile();
  TReg reg{file};

  int stores = 0;
  // Each stored file differs in size from the last, so the settings cache
  // notices the change even within the same millisecond.
  void Store(const QString &section, const QByteArray &body) {
    QByteArray text = "[" + section.toUtf8() + "]\n" + body + ";";
    text += QByteArray(1000 + ++stores - text.size(), 'x') + "\n";
    temp.WriteFile("settings/Korvane.conf", text);
  }
  QStringList Keys(const QString &section) {
    QSettings s(file, QSettings::IniFormat);
    s.beginGroup(section);
    return s.childKeys();
  }
};

TEST_F(SettingsStore, TypedReadsFallBackToTheCallersDefault) {
  // Defaults: "def", 42, false. A value of another type reads as the default
  // instead of failing.
  const ReadCase cases[] = {
      {nullptr, "def", 42, false},
      {"256", "256", 256, true},
      {"0", "0", 0, false},
      {"2", "2", 2, true}, // any non-zero number is true
      {"-7", "-7", -7, true},
      {"abc", "abc", 42, false},
      {"true", "true", 42, true},
      {"\"TRUE\\t\"", "TRUE\t", 42, true}, // a word with space around it, as a number may have
      {"12abc", "12abc", 42, false},
      {"a, b", "def", 42, false}, // a list is none of our types
      {"", "", 42, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(absent)");
    if (c.stored)
      Store("Settings", QByteArray("Value=") + c.stored + "\n");
    else
      Store("Settings", "Other=1\n");
    EXPECT_EQ(reg.ReadString("Settings", "Value", "def"), c.asString);
    EXPECT_EQ(reg.ReadInteger("Settings", "Value", 42), c.asInt);
    EXPECT_EQ(reg.ReadBool("Settings", "Value", false), c.asBool);
  }
}

TEST_F(SettingsStore, WritesReadBackAndReadingCreatesNothing) {
  EXPECT_EQ(reg.ReadInteger("Settings", "MP3BitRate", 256), 256);
  EXPECT_FALSE(QFile::exists(file));

  reg.WriteString("Settings", "DefaultRip", "/home/u/Music/Ripped/");
  reg.WriteInteger("Settings", "MP3BitRate", 320);
  reg.WriteBool("Settings", "MP3CRC", true);
  reg.WriteBool("Settings", "MP3Private", false);
  TReg other(file); // a second accessor sees every write at once
  EXPECT_EQ(other.ReadString("Settings", "DefaultRip", ""), "/home/u/Music/Ripped/");
  EXPECT_EQ(other.ReadInteger("Settings", "MP3BitRate", 0), 320);
  EXPECT_TRUE(other.ReadBool("Settings", "MP3CRC", false));
  EXPECT_FALSE(other.ReadBool("Settings", "MP3Private", true));
}

TEST_F(SettingsStore, AWriteThatCannotBeStoredIsAnError) {
  temp.WriteFile("no-such-dir-file", ""); // a file where a folder would be needed
  TReg bad(temp.Path("no-such-dir-file/sub/Korvane.conf"));
  EXPECT_THROW(bad.WriteInteger("Settings", "MP3BitRate", 1), std::runtime_error);
}

// Qt decodes "@Variant(...)" from bytes that may claim gigabytes; the store
// writes text only, so a file with such a value is none of its own.
TEST_F(SettingsStore, AFileWithValuesQtWouldDecodeIsLeftAlone) {
  for (const QByteArray &value : {QByteArray("@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff\\xffQString)"),
                                  QByteArray("\"\\x40Variant(\\0)\""), QByteArray(" @DateTime(\\0)"),
                                  QByteArray("\t\f@DateTime(\\0)"), QByteArray("\"\"@Variant(\\0)"),
                                  QByteArray("text, @Variant(\\0)")}) {
    SCOPED_TRACE(value.toStdString());
    Store("Settings", "MP3BitRate=320\nOdd=" + value + "\n");
    const QByteArray before = temp.ReadFile("settings/Korvane.conf");
    EXPECT_EQ(reg.ReadInteger("Settings", "MP3BitRate", 256), 256);
    EXPECT_THROW(reg.WriteInteger("Settings", "MP3BitRate", 192), std::runtime_error);
    EXPECT_EQ(temp.ReadFile("settings/Korvane.conf"), before);
  }
  // Text that only looks like one is text: as written, whatever stands before
  // it, and where Qt reads no such value.
  for (const QString &text : {QString("@Variant(mine)"), QString(" @DateTime(`"), QString("\t@Rect(1 2 3 4)"),
                              QString(QChar(0)) + " @ByteArray(x)", QString("  @Size(1 2)"), QString(" @Point(1 2)"),
                              QString("a, @Variant(x)")}) {
    SCOPED_TRACE(text.toStdString());
    QFile::remove(file);
    reg.WriteString("Settings", "RipPath", text);
    EXPECT_EQ(reg.ReadString("Settings", "RipPath", ""), text);
  }
  for (const QByteArray &stored : {QByteArray("\" \"@Variant(x)"), QByteArray("\v@DateTime(x)")}) {
    SCOPED_TRACE(stored.toStdString());
    Store("Settings", "MP3BitRate=320\nOdd=" + stored + "\n");
    EXPECT_EQ(reg.ReadInteger("Settings", "MP3BitRate", 256), 320);
  }
}

// Where a 300 x 200 window opens centred on the desktop.
QPoint Centred() {
  QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
  return {desk.x() + (desk.width() - 300) / 2, desk.y() + (desk.height() - 200) / 2};
}

struct PlacementCase {
  const char *name;
  QByteArray stored; // body of [frmMain]; empty: no section
  bool maximized;
  QRect expect; // x, y (-1: the centred design position), width, height
};

TEST_F(SettingsStore, LoadPlacement) {
  const PlacementCase cases[] = {
      {"nothing stored", "", false, {-1, -1, 300, 200}},
      {"all four", "MaxState=0\nLeft=11\nTop=22\nWidth=333\nHeight=244\n", false,
       {11, 22, 333, 244}},
      {"maximised without coordinates", "MaxState=1\n", true, {}},
      {"MaxState 2 is true", "MaxState=2\nLeft=5\n", true, {}},
      {"only the height", "Height=250\n", false, {-1, -1, 300, 250}},
      {"left and top", "Left=40\nTop=50\n", false, {40, 50, 300, 200}},
      {"garbage values are ignored", "Left=abc\nTop=7\n", false, {-1, 7, 300, 200}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored.isEmpty())
      QFile::remove(file);
    else
      Store("frmMain", c.stored);
    QWidget form(nullptr, Qt::FramelessWindowHint);
    form.setObjectName("frmMain");
    form.resize(300, 200);
    form.move(0, 0);
    reg.LoadFormPlacement(&form);
    EXPECT_EQ(bool(form.windowState() & Qt::WindowMaximized), c.maximized);
    if (c.maximized)
      continue;
    // A missing coordinate keeps the centred position of the design size.
    QPoint centre = Centred();
    int x = c.expect.x() < 0 ? centre.x() : c.expect.x();
    int y = c.expect.y() < 0 ? centre.y() : c.expect.y();
    EXPECT_EQ(form.pos(), QPoint(x, y));
    EXPECT_EQ(form.size(), c.expect.size());
  }
}

TEST_F(SettingsStore, SavePlacementByWindowState) {
  QWidget form(nullptr, Qt::FramelessWindowHint);
  form.setObjectName("frmMain");
  form.setGeometry(15, 25, 320, 240);

  form.setWindowState(Qt::WindowMinimized);
  reg.SaveFormPlacement(&form);
  EXPECT_TRUE(Keys("frmMain").isEmpty()) << "a minimised window writes nothing";

  form.setWindowState(Qt::WindowNoState);
  reg.SaveFormPlacement(&form);
  EXPECT_EQ(reg.ReadInteger("frmMain", "Left", 0), 15);
  EXPECT_EQ(reg.ReadInteger("frmMain", "Top", 0), 25);
  EXPECT_EQ(reg.ReadInteger("frmMain", "Width", 0), 320);
  EXPECT_EQ(reg.ReadInteger("frmMain", "Height", 0), 240);
  EXPECT_FALSE(reg.ReadBool("frmMain", "MaxState", true));

  form.setWindowState(Qt::WindowMaximized);
  reg.SaveFormPlacement(&form);
  EXPECT_TRUE(reg.ReadBool("frmMain", "MaxState", false));
  EXPECT_EQ(reg.ReadInteger("frmMain", "Left", 0), 15) << "the last normal placement stays";
}

} // namespace
