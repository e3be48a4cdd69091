// The skin file's accessor: how values are found and read, how writes land.
#include <QDir>
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "platform/base/IniFile.h"

namespace {

TEST(IniFile, ReadingRules) {
  TTempProgramDir dir;
  dir.WriteFile("t.ini", "; a comment=not a key\r\n"
                         "top=before any section\r\n"
                         "[Settings]\r\n"
                         "LastSkin = 0x2\r\n"
                         "  [ skin0 ]  \r\n"
                         "SKINCOLOR =  \"$00FF0000\"  \r\n"
                         "Single='quoted'\r\n"
                         "Mixed=\"abc'\r\n"
                         "Inner=a \"b\" c\r\n"
                         "Spaced =   a  b   \r\n"
                         "Empty=\r\n"
                         "Equals=a=b\r\n"
                         "OnlyQuote=\"\r\n"
                         "Twice=first\r\n"
                         "Twice=second\r\n"
                         "[Other]\r\n"
                         "Key=other\n" // a lone LF ends a line as well
                         "[other]\r\n"
                         "Key=shadowed\r\n"
                         "Late=in a repeated section\r\n");
  TIniFile ini(dir.Path("t.ini"));
  struct Case {
    const char *section, *key, *expected;
  } cases[] = {
      {"settings", "lastskin", "0x2"},
      {"SKIN0", "SkinColor", "$00FF0000"},
      {"skin0", "single", "quoted"},
      {"skin0", "Mixed", "\"abc'"},
      {"skin0", "Inner", "a \"b\" c"},
      {"skin0", "Spaced", "a  b"},
      {"skin0", "Empty", ""},
      {"skin0", "Equals", "a=b"},
      {"skin0", "OnlyQuote", "\""},
      {"skin0", "Twice", "first"},
      {"Other", "key", "other"},
      {"Other", "Late", "(default)"},
      {"Skin0", "Key", "(default)"},
      {"Skin1", "SkinColor", "(default)"},
      {"", "top", "(default)"},
      {"Settings", "; a comment", "(default)"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "(default)"), c.expected)
        << c.section << "/" << c.key;

  EXPECT_EQ(TIniFile(dir.Path("missing.ini")).ReadString("Settings", "LastSkin", "d"), "d");
  dir.WriteFile("bom.ini", "\xEF\xBB\xBF[Settings]\r\nLastSkin=3\r\n");
  EXPECT_EQ(TIniFile(dir.Path("bom.ini")).ReadString("Settings", "LastSkin", "d"), "3");

  dir.WriteFile("long.ini", "[s]\nk=\"" + QByteArray(3000, 'x') + "\"\n");
  EXPECT_EQ(TIniFile(dir.Path("long.ini")).ReadString("s", "k", ""), QString(2047, 'x'));
}

TEST(IniFile, IntegerRules) {
  struct Case {
    const char *text;
    int expected;
  } cases[] = {
      {"7", 7},           {"-3", -3},        {"+4", 4},     {"0x2", 2},
      {"0X1f", 31},       {"$1F", 31},       {"$FFFFFFFF", -1}, {"2147483647", 2147483647},
      {"2147483648", 0},  {"$100000000", 0}, {"7abc", 0},   {"abc", 0},
      {"", 0},            {"$", 0},          {"0x", 0},     {"-", 0},
      {"1.5", 0},         {"$-1", 0},        {"x1F", 0},
  };
  TTempProgramDir dir;
  for (const auto &c : cases) {
    dir.WriteFile("i.ini", QByteArray("[Settings]\nLastSkin=") + c.text + "\n");
    EXPECT_EQ(TIniFile(dir.Path("i.ini")).ReadInteger("Settings", "LastSkin", 0), c.expected)
        << '"' << c.text << '"';
  }
  EXPECT_EQ(TIniFile(dir.Path("none.ini")).ReadInteger("Settings", "LastSkin", 5), 5);
}

TEST(IniFile, WritesRewriteInPlaceAndAppendInOrder) {
  TTempProgramDir dir;
  dir.WriteFile("t.ini", "; keep me\r\n"
                         "[Settings]\r\n"
                         "lastskin = 4\r\n"
                         "\r\n"
                         "[Skin0]\r\n"
                         "SkinColor=clRed\r\n"
                         "Odd line without equals\r\n"
                         "\r\n");
  TIniFile ini(dir.Path("t.ini"));
  ini.WriteInteger("SETTINGS", "LastSkin", 2);
  ini.WriteString("skin0", "FontColor", "clBlack");
  ini.WriteString("Skin0", "skincolor", "$00B48246");
  ini.WriteString("Skin0", "TrimColor", "clWhite");
  ini.WriteString("Skin3", "SkinColor", "clGray");
  ini.WriteString("Skin3", "QueColor", "two\r\nlines");
  EXPECT_EQ(dir.ReadFile("t.ini"), "; keep me\r\n"
                                   "[Settings]\r\n"
                                   "lastskin=2\r\n"
                                   "\r\n"
                                   "[Skin0]\r\n"
                                   "SkinColor=$00B48246\r\n"
                                   "Odd line without equals\r\n"
                                   "FontColor=clBlack\r\n"
                                   "TrimColor=clWhite\r\n"
                                   "\r\n"
                                   "[Skin3]\r\n"
                                   "SkinColor=clGray\r\n"
                                   "QueColor=two  lines\r\n");
  EXPECT_EQ(ini.ReadString("skin3", "quecolor", ""), "two  lines");

  // Without a trailing line end, in LF or CR LF style, the file keeps its style.
  dir.WriteFile("lf.ini", "[a]\nx=1");
  TIniFile lf(dir.Path("lf.ini"));
  lf.WriteString("a", "y", "2");
  lf.WriteString("b", "z", "3");
  EXPECT_EQ(dir.ReadFile("lf.ini"), "[a]\nx=1\ny=2\n[b]\nz=3\n");
  dir.WriteFile("crlf.ini", "[a]\r\nx=1");
  TIniFile crlf(dir.Path("crlf.ini"));
  crlf.WriteString("a", "y", "2");
  EXPECT_EQ(dir.ReadFile("crlf.ini"), "[a]\r\nx=1\r\ny=2\r\n");
  dir.WriteFile("crlf.ini", "[a]\r\nx=1");
  crlf.WriteString("b", "z", "3");
  EXPECT_EQ(dir.ReadFile("crlf.ini"), "[a]\r\nx=1\r\n[b]\r\nz=3\r\n");

  TIniFile fresh(dir.Path("new.ini"));
  fresh.WriteInteger("Settings", "LastSkin", 0);
  EXPECT_EQ(dir.ReadFile("new.ini"), "[Settings]\r\nLastSkin=0\r\n");
}

TEST(IniFile, AValueReadsBackAsItWasWritten) {
  TTempProgramDir dir;
  TIniFile ini(dir.Path("t.ini"));
  for (const QString &value : {"plain", "\"clRed\"", "'x'", "\"\"", " lead", "trail ", "\"", "\"a'",
                               "a \"b\" c", ""}) {
    SCOPED_TRACE(value.toStdString());
    ini.WriteString("Skin0", "SkinColor", value);
    EXPECT_EQ(ini.ReadString("Skin0", "SkinColor", "(default)"), value);
  }
  ini.WriteString("Skin0", "SkinColor", "\"clRed\"");
  EXPECT_EQ(dir.ReadFile("t.ini"), "[Skin0]\r\nSkinColor=\"\"clRed\"\"\r\n");
}

TEST(IniFile, AFailedWriteThrowsAndLeavesNoFile) {
  TTempProgramDir dir;
  const QString path = dir.Path("NoSuchFolder/skindata.dat");
  TIniFile ini(path);
  try {
    ini.WriteInteger("Settings", "LastSkin", 1);
    FAIL() << "the write should fail";
  } catch (const TIniWriteError &e) {
    EXPECT_EQ(QString::fromStdString(e.what()), "Unable to write to " + path);
  }
  EXPECT_FALSE(QDir(dir.Path("NoSuchFolder")).exists());
}

} // namespace
