// korvane-convert's options, output names and plan, without a process.
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "convert/CliConvert.h"
#include "settings/Regdata.h"

using namespace CliConvert;

namespace {
std::string Describe(const TOptions &o) {
  return QString("to=%1 kbps=%2 crc=%3 orig=%4 priv=%5 jobs=%6 out=%7 force=%8 quiet=%9 files=%10 "
                 "vbr=%11 r=%12 from=%13 nul=%14 joint=%15 level=%16 bits=%17 tree=%18")
      .arg(o.To ? int(*o.To) : -1)
      .arg(o.Out.Mp3.BitRate)
      .arg(o.Out.Mp3.Crc)
      .arg(o.Out.Mp3.Original)
      .arg(o.Out.Mp3.Private)
      .arg(o.Jobs)
      .arg(o.OutDir)
      .arg(o.Force)
      .arg(o.Quiet)
      .arg(o.Files.join('|'))
      .arg(o.Out.Mp3.Vbr)
      .arg(o.Recursive)
      .arg(o.FilesFrom)
      .arg(o.NulSeparated)
      .arg(o.Out.Mp3.JointStereo)
      .arg(o.Out.FlacLevel)
      .arg(o.Out.Bits)
      .arg(o.KeepTree)
      .toStdString();
}
} // namespace

TEST(CliOptions, ParsedAsTheHelpSays) {
  TWriteChoices stored;
  stored.Mp3.BitRate = 192;
  stored.Mp3.Crc = true;
  using Edit = std::function<void(TOptions &)>;
  struct Case {
    QStringList args;
    QString error; // a part of the message; empty: parses
    Edit expect;   // applied to the defaults: stored MP3 choice, 7 jobs, files {"a.wav"}
  } cases[] = {
      {{"a.wav"}, "", [](TOptions &) {}},
      {{"--to", "mp3", "a.wav"}, "", [](TOptions &o) { o.To = TOutputFormat::Mp3; }},
      {{"--to=WAV", "a.wav"}, "", [](TOptions &o) { o.To = TOutputFormat::Wav; }},
      {{"--to", "flac", "a.wav"}, "", [](TOptions &o) { o.To = TOutputFormat::Flac; }},
      {{"--to", "ogg", "a.wav"}, "ogg", {}},
      {{"--bitrate", "320", "a.wav"}, "", [](TOptions &o) { o.Out.Mp3.BitRate = 320; }},
      {{"--bitrate=128", "a.wav"}, "", [](TOptions &o) { o.Out.Mp3.BitRate = 128; }},
      {{"--bitrate", "100", "a.wav"}, "100", {}},
      {{"--bitrate", "fast", "a.wav"}, "fast", {}},
      {{"-j", "3", "a.wav"}, "", [](TOptions &o) { o.Jobs = 3; }},
      {{"-j4", "a.wav"}, "", [](TOptions &o) { o.Jobs = 4; }},
      {{"--jobs=2", "a.wav"}, "", [](TOptions &o) { o.Jobs = 2; }},
      {{"-j", "0", "a.wav"}, "'0'", {}},
      {{"-j", "a.wav"}, "a.wav", {}},
      // The last of a flag and its --no- form holds.
      {{"--no-crc", "--original", "--private", "a.wav"}, "",
       [](TOptions &o) { o.Out.Mp3.Crc = false, o.Out.Mp3.Original = o.Out.Mp3.Private = true; }},
      {{"--no-crc", "--crc", "a.wav"}, "", [](TOptions &) {}},
      {{"--force", "-q", "-o", "out", "a.wav"}, "",
       [](TOptions &o) { o.Force = o.Quiet = true, o.OutDir = "out"; }},
      {{"a.wav", "--force"}, "", [](TOptions &o) { o.Force = true; }},
      {{"--", "-a.wav"}, "", [](TOptions &o) { o.Files = {"-a.wav"}; }},
      {{"--bogus", "a.wav"}, "bogus", {}},
      {{"-o"}, "o", {}},
      {{}, "no files", {}},
      {{"-q"}, "no files", {}},
      // VBR as lame -V; the last of --vbr and --bitrate holds.
      {{"--vbr", "0", "a.wav"}, "", [](TOptions &o) { o.Out.Mp3.Vbr = 0; }},
      {{"--vbr=9", "a.wav"}, "", [](TOptions &o) { o.Out.Mp3.Vbr = 9; }},
      {{"--bitrate", "320", "--vbr", "2", "a.wav"}, "",
       [](TOptions &o) { o.Out.Mp3.BitRate = 320, o.Out.Mp3.Vbr = 2; }},
      {{"--vbr", "2", "--bitrate", "320", "a.wav"}, "", [](TOptions &o) { o.Out.Mp3.BitRate = 320; }},
      {{"--vbr", "10", "a.wav"}, "'10'", {}},
      {{"--vbr", "-1", "a.wav"}, "--vbr", {}},
      {{"--vbr", "best", "a.wav"}, "'best'", {}},
      {{"-r", "a.wav"}, "", [](TOptions &o) { o.Recursive = true; }},
      {{"--recursive", "a.wav"}, "", [](TOptions &o) { o.Recursive = true; }},
      // A list of files on its own is enough; -0 only goes with one.
      {{"--files-from", "list"}, "", [](TOptions &o) { o.FilesFrom = "list", o.Files.clear(); }},
      {{"--files-from=-", "-0", "a.wav"}, "",
       [](TOptions &o) { o.FilesFrom = "-", o.NulSeparated = true; }},
      {{"-r0", "--files-from", "-"}, "",
       [](TOptions &o) { o.Recursive = o.NulSeparated = true, o.FilesFrom = "-", o.Files.clear(); }},
      {{"-0", "a.wav"}, "--files-from", {}},
      {{"--files-from="}, "--files-from", {}},
      {{"-q", "--check-log", "rip.log"}, "--check-log goes first", {}},
      {{"--", "--check-log"}, "", [](TOptions &o) { o.Files = {"--check-log"}; }},
      {{"--level", "0", "a.wav"}, "", [](TOptions &o) { o.Out.FlacLevel = 0; }},
      {{"--level=8", "a.wav"}, "", [](TOptions &o) { o.Out.FlacLevel = 8; }},
      {{"--level", "9", "a.wav"}, "'9'", {}},
      {{"--bits", "24", "a.wav"}, "", [](TOptions &o) { o.Out.Bits = 24; }},
      {{"--bits", "32", "--to", "wav", "a.wav"}, "",
       [](TOptions &o) { o.Out.Bits = 32, o.To = TOutputFormat::Wav; }},
      {{"--bits", "20", "a.wav"}, "'20'", {}},
      {{"--to", "flac", "--bits", "32", "a.wav"}, "float", {}},
      {{"--keep-tree", "-o", "out", "a.wav"}, "", [](TOptions &o) { o.KeepTree = true, o.OutDir = "out"; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    TOptions o;
    const QString error = ParseOptions(c.args, stored, 7, &o);
    if (!c.error.isEmpty()) {
      EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
      continue;
    }
    TOptions want;
    want.Out = stored;
    want.Out.Mp3.JointStereo = true; // always, as LAME makes MP3s
    want.Jobs = 7;
    want.Files = {"a.wav"};
    c.expect(want);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(Describe(o), Describe(want));
  }
  TOptions o;
  EXPECT_EQ(ParseOptions({"--help"}, stored, 7, &o), QString());
  EXPECT_TRUE(o.Help);
  EXPECT_EQ(ParseOptions({"--version"}, stored, 7, &o), QString());
  EXPECT_TRUE(o.Version);
}

TEST(CliOptions, MP3DefaultsAreTheStoredSettingsAsTheDialogReadsThem) {
  TTempProgramDir dir;
  TReg reg(dir.SettingsFile());
  const TMp3Choice fresh = StoredChoices(reg).Mp3;
  EXPECT_EQ(fresh.BitRate, 256);
  EXPECT_FALSE(fresh.Crc || fresh.Original || fresh.Private);
  reg.WriteInteger("Settings", "MP3BitRate", 192);
  reg.WriteBool("Settings", "MP3CRC", true);
  reg.WriteBool("Settings", "MP3Private", true);
  const TWriteChoices set = StoredChoices(reg);
  EXPECT_EQ(set.Mp3.BitRate, 192);
  EXPECT_TRUE(set.Mp3.Crc && set.Mp3.Private && !set.Mp3.Original);
  reg.WriteInteger("Settings", "MP3BitRate", 100); // not offered: the dialog shows 256
  EXPECT_EQ(StoredChoices(reg).Mp3.BitRate, 256);
  EXPECT_TRUE(HelpText(set, 7).contains("(default 192)"));
}

TEST(CliOptions, OutputNames) {
  struct Case {
    QString source;
    TOutputFormat to;
    QString outDir, dest;
  } cases[] = {
      {"song.wav", TOutputFormat::Mp3, "", "song.mp3"},
      {"a.b.mp3", TOutputFormat::Wav, "", "a.b.wav"},
      {"music/song", TOutputFormat::Wav, "", "music/song.wav"},
      {"my.music/song", TOutputFormat::Mp3, "", "my.music/song.mp3"},
      {"/m/x/song.WAV", TOutputFormat::Mp3, "/out", "/out/song.mp3"},
      {"song.wav", TOutputFormat::Mp3, "out/", "out/song.mp3"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(OutputPath(c.source, c.to, c.outDir), c.dest) << c.source.toStdString();
}

TEST(CliOptions, PlanRefusesOutputsThatWouldMeetOrReplaceSources) {
  TTempProgramDir dir;
  for (const char *sub : {"x", "y", "out"})
    QDir().mkpath(dir.Path(sub));
  const QByteArray wav("RIFF\0\0\0\0WAVEfmt ", 16), mp3("\xFF\xFB\x90\x00", 4);
  for (const char *f : {"x/a.wav", "y/a.wav", "x/b.wav", "x/c.wav", "x/d.mp3"})
    dir.WriteFile(f, wav); // d.mp3: a WAV by its content, whatever its name
  dir.WriteFile("x/b.mp3", mp3);
  dir.WriteFile("out/c.mp3", "old");

  TOptions o;
  o.OutDir = dir.Path("out");
  o.Files = {dir.Path("x/a.wav"), dir.Path("y/a.wav"), dir.Path("x/c.wav")};
  std::vector<TPlanned> plan = Plan(o);
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].Error, QString());
  EXPECT_EQ(plan[0].Dest, dir.Path("out/a.mp3"));
  EXPECT_TRUE(plan[1].Error.contains("written from")) << "two sources, one output";
  EXPECT_TRUE(plan[2].Skip && plan[2].Error.isEmpty()) << "an existing output without --force";
  o.Force = true;
  EXPECT_FALSE(Plan(o)[2].Skip);
  const struct {
    const char *outDir, *why; // why: "" plans the file
  } outDirs[] = {{"missing/deeper", ""}, {"out/c.mp3", "is not a folder"}};
  for (const auto &b : outDirs) {
    o.OutDir = dir.Path(b.outDir);
    const QString why = Plan(o)[0].Error;
    EXPECT_TRUE(QString(b.why).isEmpty() ? why.isEmpty() : why.contains(b.why)) << why.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(dir.Path("missing"))) << "made only when an output is written";

  o.OutDir.clear();
  o.Files = {dir.Path("x/b.wav"), dir.Path("x/b.mp3"), dir.Path("x/d.mp3")};
  plan = Plan(o);
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_TRUE(plan[0].Error.contains("also a source")) << plan[0].Error.toStdString();
  EXPECT_EQ(plan[1].To, TOutputFormat::Wav);
  EXPECT_TRUE(plan[1].Error.contains("also a source"));
  EXPECT_EQ(plan[2].To, TOutputFormat::Mp3);
  EXPECT_TRUE(plan[2].Error.contains("its own source"));

  // A folder in the output's place is no output to skip, nor one --force can replace.
  dir.WriteFile("x/e.wav", wav);
  QDir().mkpath(dir.Path("x/e.mp3"));
  o.Files = {dir.Path("x/e.wav")};
  for (const bool force : {false, true}) {
    o.Force = force;
    plan = Plan(o);
    EXPECT_FALSE(plan[0].Skip) << force;
    EXPECT_TRUE(plan[0].Error.contains("is a folder")) << force << plan[0].Error.toStdString();
  }
}

TEST(CliOptions, KeepTreeKeepsEachNamedFilesFolderBelowTheOutputFolder) {
  const struct {
    QString source, below;
  } cases[] = {{"song.wav", ""},         {"./song.wav", ""},          {"a/b/song.wav", "a/b/"},
               {"a/../c/song.wav", "c/"}, {"/m/x/song.wav", "m/x/"}, {"//m//x/song.wav", "m/x/"}};
  for (const auto &c : cases)
    EXPECT_EQ(TreeBelow(c.source), c.below) << c.source.toStdString();
  EXPECT_EQ(TreeBelow("../up/song.wav"), TreeBelow(QDir::currentPath() + "/../up/song.wav"))
      << "from the root where the name climbs above the current folder";

  TTempProgramDir dir;
  for (const char *f : {"x/a.wav", "y/a.wav"}) {
    QDir().mkpath(QFileInfo(dir.Path(f)).path());
    dir.WriteFile(f, QByteArray("RIFF\0\0\0\0WAVEfmt ", 16));
  }
  TOptions o;
  o.OutDir = dir.Path("out");
  o.Files = {dir.Path("x/a.wav"), dir.Path("y/a.wav")};
  o.KeepTree = true;
  const std::vector<TPlanned> plan = Plan(o);
  ASSERT_EQ(plan.size(), 2u);
  for (const auto &[p, folder] : {std::pair{plan[0], "x"}, {plan[1], "y"}}) {
    EXPECT_EQ(p.Error, QString());
    EXPECT_EQ(p.Dest, dir.Path("out") + "/" + TreeBelow(dir.Path(folder) + "/a.wav") + "a.mp3");
  }
  EXPECT_NE(plan[0].Dest, plan[1].Dest);
}
