// korvane-convert as a user runs it: a real process, its exit status, its
// standard error and the files it leaves.
#include <QDir>
#include <QDirIterator>
#include <QPlainTextEdit>
#include <QProcess>
#include <csignal>
#include <unistd.h>
#include <ctime>
#include <sys/stat.h>
#include <utime.h>
#include <gtest/gtest.h>
#include <cmath>
#include <optional>
#include <sndfile.h>

#include "ConvertFixture.h"
#include "Mp3Frames.h"
#include "TagReadBack.h"
#include "TestHelpers.h"
#include "audio/Sndtools.h"
#include "convert/CliConvert.h"
#include "platform/audio/AudioLib.h"
#include "platform/base/NativePath.h"
#include "platform/base/SafeFile.h"
#include "platform/tags/SongTags.h"

using namespace CliConvert;

namespace {

struct TResult {
  int code = -1;
  QString err;
};

// The program's modules too, for the window's converters beside the command.
class CliProcess : public ConvertTest {
protected:
  QString program = BuiltProgramDir() + "/korvane-convert";

  QString encoder; // the encoder library to name, empty for the installed one

  QProcessEnvironment Env() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", Path("config")); // no stored settings but the test's
    env.remove("KORVANE_MP3_ENCODER");
    if (!encoder.isEmpty())
      env.insert("KORVANE_MP3_ENCODER", encoder);
    return env;
  }
  void Start(QProcess &p, const QStringList &args) {
    p.setProcessEnvironment(Env());
    p.setWorkingDirectory(dir.path());
    p.start(program, args);
    ASSERT_TRUE(p.waitForStarted(5000));
  }
  TResult Run(const QStringList &args) {
    QProcess p;
    Start(p, args);
    // Generous: the point is that it ends, not how fast.
    if (!p.waitForFinished(60000))
      return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2,
            QString::fromLocal8Bit(p.readAllStandardError())};
  }
  // Every file under the folder, relative, sorted.
  QStringList Files() const {
    QStringList l;
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
      l << QDir(dir.path()).relativeFilePath(it.next());
    l.sort();
    return l;
  }
};

} // namespace

TEST_F(CliProcess, BadInputsAreNamedTheRestConvertedAndTheStatusIsOne) {
  Wav("good.wav", 1.0);
  WriteBytes(Path("junk.wav"), "not audio at all");
  QByteArray cut = ReadBytes(Wav("cut.wav", 1.0));
  WriteBytes(Path("cut.wav"), cut.left(30)); // a header cut short
  QDir().mkpath(Path("folder.wav"));
  const TResult r = Run({"good.wav", "junk.wav", "cut.wav", "missing.wav", "folder.wav", "-o",
                         dir.path(), "--bitrate", "192"});
  EXPECT_EQ(r.code, 1) << r.err.toStdString();
  for (const char *line : {"junk.wav: not an audio file of a known format", "cut.wav: damaged: its audio does not decode",
                           "missing.wav: no such file", "folder.wav: is a folder",
                           "good.wav -> ", "1 converted, 0 skipped, 4 failed"})
    EXPECT_TRUE(r.err.contains(line)) << line << "\n" << r.err.toStdString();
  EXPECT_EQ(Files(), (QStringList{"cut.wav", "good.mp3", "good.wav", "junk.wav"}));
  EXPECT_EQ(DecodedBytes(Path("good.mp3")), 176400);
  EXPECT_EQ(Mp3Frames(ReadBytes(Path("good.mp3"))).front().kbps, 192);

  // A folder no one may write into, not even root.
  const TResult denied = Run({"good.wav", "-o", "/proc"});
  EXPECT_EQ(denied.code, 1);
  EXPECT_TRUE(denied.err.contains("good.wav: cannot write into /proc")) << denied.err.toStdString();
}

TEST_F(CliProcess, WithoutTheEncoderOnlyTheMp3OutputsFail) {
  Wav("a.wav", 1.0);
  Mp3("b.mp3", 1.0);
  encoder = "/nonexistent/libmp3lame.so.0";
  const TResult r = Run({"a.wav", "b.mp3"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("a.wav: no MP3 encoder: /nonexistent/libmp3lame.so.0")) << r.err.toStdString();
  EXPECT_EQ(Files(), (QStringList{"a.wav", "b.mp3", "b.wav"}));
}

TEST_F(CliProcess, UsageErrorsHelpAndVersion) {
  for (const QStringList &args : {QStringList{}, {"--bitrate", "100", "a.wav"}, {"--nope", "a.wav"}}) {
    const TResult r = Run(args);
    EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains("--help")) << r.err.toStdString();
  }
  QProcess p;
  Start(p, {"--help"});
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 0);
  const QString help = QString::fromLocal8Bit(p.readAllStandardOutput());
  for (const char *opt : {"--to", "--bitrate", "--crc", "--original", "--private", "-j", "--jobs",
                          "-o DIR", "--force", "-q", "--help", "--version"})
    EXPECT_TRUE(help.contains(opt)) << opt;
}

TEST_F(CliProcess, ExistingOutputsAreSkippedUnlessForced) {
  Wav("a.wav", 1.0);
  WriteBytes(Path("a.mp3"), "mine");
  TResult r = Run({"a.wav"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.err.contains("a.wav: skipped, a.mp3 exists")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("0 converted, 1 skipped, 0 failed")) << r.err.toStdString();
  EXPECT_EQ(ReadBytes(Path("a.mp3")), "mine");
  r = Run({"--force", "-q", "a.wav"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, QString()) << "quiet";
  EXPECT_EQ(DecodedBytes(Path("a.mp3")), 176400);
  // The MP3 comes back as a WAV into another folder.
  QDir().mkpath(Path("out"));
  r = Run({"-o", "out", "a.mp3"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(ReadBytes(Path("out/a.wav")).size(), 44 + 176400);
}

TEST_F(CliProcess, AFileNamedTwiceIsConvertedOnceAndASpeedOnlyForWhatWasConverted) {
  Wav("a.wav", 1.0);
  TResult r = Run({"a.wav", "./a.wav", Path("a.wav")});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("1 converted, 0 skipped, 0 failed")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("x real time)")) << r.err.toStdString();
  EXPECT_EQ(Files(), (QStringList{"a.mp3", "a.wav"}));

  // Nothing converted, so no speed to tell: all skipped, or all failed.
  for (const QStringList &args : {QStringList{"a.wav"}, {"missing.wav"}}) {
    r = Run(args);
    EXPECT_TRUE(r.err.contains(" in 00:00\n")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("real time")) << r.err.toStdString();
  }
}

TEST_F(CliProcess, AProgressLineOnlyOnATerminal) {
  Wav("a.wav", 1.0);
  Wav("b.wav", 1.0);
  const TResult plain = Run({"-j", "1", "a.wav"});
  EXPECT_EQ(plain.code, 0);
  EXPECT_FALSE(plain.err.contains('\r')) << plain.err.toStdString();
  // script gives the command a terminal and copies what it wrote to it.
  QProcess p;
  p.setProcessEnvironment(Env());
  p.setWorkingDirectory(dir.path());
  p.start("script", {"-qec", program + " -j 1 b.wav", "/dev/null"});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0);
  const QString tty = QString::fromLocal8Bit(p.readAllStandardOutput());
  EXPECT_TRUE(tty.contains(QRegularExpression("\rfiles [01]/1  audio 00:0[01]/00:01 "))) << tty.toStdString();
  EXPECT_TRUE(tty.contains("b.wav -> b.mp3"));
}

TEST_F(CliProcess, StoredSettingsAreTheDefaults) {
  QDir().mkpath(Path("config/Quillane"));
  WriteBytes(Path("config/Quillane/Korvane.conf"),
             "[Settings]\nMP3BitRate=160\nMP3CRC=true\nMP3Original=true\nMP3Private=false\n");
  Wav("a.wav", 1.0);
  Wav("b.wav", 1.0);
  ASSERT_EQ(Run({"a.wav"}).code, 0);
  ASSERT_EQ(Run({"b.wav", "--bitrate", "224", "--no-crc", "--private"}).code, 0);
  const TMp3Frame a = Mp3Frames(ReadBytes(Path("a.mp3"))).at(1);
  EXPECT_EQ(a.kbps, 160);
  EXPECT_TRUE(a.crc && a.original && !a.privateBit);
  const TMp3Frame b = Mp3Frames(ReadBytes(Path("b.mp3"))).at(1);
  EXPECT_EQ(b.kbps, 224);
  EXPECT_TRUE(!b.crc && b.original && b.privateBit);
}

TEST_F(CliProcess, OutputsAreTheWindowsBytesOnAnyNumberOfJobs) {
  QStringList names;
  names << Wav("s16.wav", 0.9) << Wav("m24_48k.wav", 0.7, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1)
        << Wav("f32.wav", 1.3, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  names.replaceInStrings(dir.path() + "/", "");
  Mp3("song.mp3", 1.1);
  names << "song.mp3";
  for (const char *sub : {"window", "one", "many"})
    QDir().mkpath(Path(sub));
  // The command line's MP3s are joint stereo; the window's are where the
  // preferences ask for it.
  TWriteChoices joint{{192, true, false, true}};
  joint.Mp3.JointStereo = true;
  for (const QString &n : names) {
    const QString src = Path(n);
    if (n.endsWith(".mp3"))
      ASSERT_TRUE(Tools->ConvertMp3ToWavFile(src, Path("window/song.wav")));
    else
      ASSERT_TRUE(Tools->ConvertFile(src, Path("window/" + QString(n).replace(".wav", ".mp3")), "WAV",
                                     TOutputFormat::Mp3, joint));
  }
  const QStringList choice{"--bitrate", "192", "--crc", "--no-original", "--private"};
  ASSERT_EQ(Run(choice + QStringList{"-j", "1", "-o", "one"} + names).code, 0);
  ASSERT_EQ(Run(choice + QStringList{"-j", "4", "-o", "many"} + names).code, 0);
  const QStringList outputs = QDir(Path("window")).entryList(QDir::Files);
  EXPECT_EQ(outputs.size(), names.size());
  for (const QString &out : outputs) {
    const QByteArray window = ReadBytes(Path("window/" + out));
    EXPECT_GT(window.size(), 1000);
    EXPECT_EQ(ReadBytes(Path("one/" + out)), window) << out.toStdString();
    EXPECT_EQ(ReadBytes(Path("many/" + out)), window) << out.toStdString();
  }
}

TEST_F(CliProcess, InterruptLeavesNoFileThatLooksFinished) {
  // An hour of silence takes no disk space and far longer than the test to encode.
  WriteSilentWav(Path("long.wav"), 176400LL * 3600);
  Wav("short.wav", 1.0);
  QDir().mkpath(Path("out"));
  QProcess p;
  Start(p, {"-j", "2", "-o", "out", "short.wav", "long.wav"});
  // Interrupted once the short file is done and the long one is being written.
  ASSERT_TRUE(WaitFor(30000, [&] {
    const QStringList l = QDir(Path("out")).entryList(QDir::Files | QDir::Hidden);
    return l.contains("short.mp3") && l.size() == 2;
  }));
  ::kill(pid_t(p.processId()), SIGINT);
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 130);
  EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains("interrupted"));
  EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files | QDir::Hidden),
            QStringList{"short.mp3"});
}

TEST_F(CliProcess, AReaderThatWentAwayNeverStopsTheBatch) {
  Wav("a.wav", 1.0);
  Wav("b.wav", 1.0);
  // Standard error is a pipe whose reader has gone, as after "| head -1".
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ::close(fds[0]);
  QProcess p;
  p.setChildProcessModifier([w = fds[1]] { ::dup2(w, STDERR_FILENO); });
  Start(p, {"-j", "2", "a.wav", "b.wav"});
  const bool ended = p.waitForFinished(60000);
  ::close(fds[1]);
  ASSERT_TRUE(ended);
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_EQ(Files(), (QStringList{"a.mp3", "a.wav", "b.mp3", "b.wav"}));
}

TEST_F(CliProcess, TemporariesFitAnyNameAndStaleOnesAreRemoved) {
  // A name as long as a folder entry may be: the temporary must not be longer.
  const QString stem(251, QChar('n'));
  Wav(stem + ".wav", 0.2);
  // Left by killed runs: one untouched for two days, one a kill -9 left a
  // moment ago (no writer holds it); and one a run still going is writing.
  const QString stale = Path(".old.wav.Ab12Cd.korvane-part"), killed = Path(".Zx98Yw.korvane-part");
  WriteBytes(stale, "half");
  WriteBytes(killed, "half");
  const time_t twoDaysAgo = time(nullptr) - 2 * 24 * 3600;
  const utimbuf old{twoDaysAgo, twoDaysAgo};
  ASSERT_EQ(utime(QFile::encodeName(stale).constData(), &old), 0);
  TSafeFile live;
  QString why;
  ASSERT_TRUE(live.Create(Path("other.mp3"), &why)) << why.toStdString();

  const TResult r = Run({stem + ".wav"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(Files(), (QStringList{QFileInfo(live.TempPath()).fileName(), stem + ".mp3", stem + ".wav"}));
}

// Whether the disk takes nothing more or cuts a write short, the reason is the system's.
TEST_F(CliProcess, AFullDiskIsNamedAsTheCause) {
  const QString wav = Wav("a.wav", 1.0), mp3 = Mp3("b.mp3", 1.0);
  struct Case {
    const char *what;
    QString out;
    rlim_t fileLimit;
    const char *why;
  } cases[] = {
      {"a disk that takes nothing", "/dev/full", 0, "No space left on device"},
      {"a disk that fills in mid-write", Path("cut.out"), 5000, "File too large"},
  };
  for (const Case &c : cases)
    for (const TOutputFormat to : {TOutputFormat::Mp3, TOutputFormat::Wav}) {
      SCOPED_TRACE(std::string(c.what) + (to == TOutputFormat::Wav ? " (WAV)" : " (MP3)"));
      TPlanned job;
      job.Source = to == TOutputFormat::Wav ? mp3 : wav;
      job.To = to;
      QString why;
      std::optional<TFileSizeLimit> disk;
      if (c.fileLimit)
        disk.emplace(c.fileLimit);
      EXPECT_FALSE(ConvertFile(job, {}, c.out, [](qint64) { return true; }, &why));
      disk.reset();
      EXPECT_EQ(why, QString("writing the output failed: ") + c.why);
    }
}

TEST_F(CliProcess, ASettingsFileThatIsNoFileGivesTheDefaults) {
  QDir().mkpath(Path("config/Quillane"));
  ASSERT_EQ(mkfifo(QFile::encodeName(Path("config/Quillane/Korvane.conf")).constData(), 0600), 0);
  QProcess p;
  Start(p, {"--help"});
  ASSERT_TRUE(p.waitForFinished(10000)) << "waited for a writer of the pipe";
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardOutput()).contains("(default 256)"));
  const QString err = QString::fromLocal8Bit(p.readAllStandardError());
  EXPECT_EQ(err.count("is not a regular file; using the default settings"), 1) << err.toStdString();
}

// A FLAC whose frames do not decode, from the start or halfway, or that
// holds its header alone, is no shorter song: the file fails and no output
// remains.
TEST_F(CliProcess, AFlacThatDoesNotDecodeFailsAndLeavesNoOutput) {
  Wav("s.wav", 1.0);
  ASSERT_EQ(Run({"--to", "flac", "s.wav"}).code, 0);
  const QByteArray flac = ReadBytes(Path("s.flac"));
  qsizetype audio = 4; // past "fLaC" and every metadata block
  for (bool last = false; !last && audio + 4 <= flac.size();) {
    last = uchar(flac[audio]) & 0x80;
    audio += 4 + (qsizetype(uchar(flac[audio + 1])) << 16 | qsizetype(uchar(flac[audio + 2])) << 8 |
                  qsizetype(uchar(flac[audio + 3])));
  }
  QByteArray noise = flac.left(audio);
  for (qsizetype i = audio; i < flac.size(); ++i)
    noise += char(i * 7 + 13);
  QByteArray halfway = flac;
  const qsizetype third = audio + (flac.size() - audio) / 3; // in the frames, past the padding
  for (qsizetype i = third; i < third + 1000; ++i)
    halfway[i] = char(i * 7 + 13);
  WriteBytes(Path("noise.flac"), noise);
  WriteBytes(Path("header.flac"), flac.left(audio));
  WriteBytes(Path("halfway.flac"), halfway);
  for (const char *name : {"noise", "header", "halfway"}) {
    SCOPED_TRACE(name);
    const TResult r = Run({"--to", "wav", "-o", Path("out"), QString(name) + ".flac"});
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString(name) + ".flac: cannot be read or decoded")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("0 converted, 0 skipped, 1 failed")) << r.err.toStdString();
    EXPECT_TRUE(QDir(Path("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
  }
}

// What --check-log and the settings are read from: only a regular file of a
// stated size, said so at once, never a wait on a FIFO or a device read for ever.
TEST_F(CliProcess, ReadsThatAreNoSmallFileFailAtOnce) {
  ASSERT_EQ(mkfifo(QFile::encodeName(Path("fifo.log")).constData(), 0600), 0);
  struct Case {
    QString log;
    const char *said;
  } cases[] = {{"/dev/zero", "/dev/zero: is a device"}, {Path("fifo.log"), "fifo.log: is a FIFO"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.said);
    const TResult r = Run({"--check-log", c.log});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
  }
  // A sparse file: gigabytes claimed, none stored.
  QDir().mkpath(Path("config/Quillane"));
  QFile huge(Path("config/Quillane/Korvane.conf"));
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(3) << 30));
  huge.close();
  QProcess p;
  Start(p, {"--help"});
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError())
                  .contains("is larger than 1 MiB; using the default settings"));
}

// The README's recipe for several machines, with this machine as both hosts:
// GNU parallel runs ":" locally, without ssh, and then copies nothing.
TEST_F(CliProcess, TheRecipeForSeveralMachinesConvertsAnArchiveAndResumesIt) {
  QDir().mkpath(Path("archive/disc 1"));
  Wav("archive/a.wav", 0.5);
  Wav("archive/disc 1/b.wav", 0.25);
  // The hosts' installation, in a home of the test's own (parallel keeps its state there).
  QDir().mkpath(Path("home/.local/opt/korvane"));
  QDir().mkpath(Path("home/.parallel"));
  WriteBytes(Path("home/.parallel/will-cite"), "");
  ASSERT_TRUE(QFile::link(program, Path("home/.local/opt/korvane/korvane-convert")));
  const QString recipe = "cd archive && find . -name '*.wav' -print0 |"
                         " parallel -0 -S : -S : --transferfile {} --return {.}.mp3 --cleanup"
                         " '~/.local/opt/korvane/korvane-convert' -q -j 1 {}";
  auto runRecipe = [&] {
    QProcess p;
    QProcessEnvironment env = Env();
    env.insert("HOME", Path("home"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start("bash", {"-c", recipe});
    if (!p.waitForFinished(60000))
      return -1;
    // Only parallel's notes that a local host needs no copies.
    const QStringList err = QString::fromLocal8Bit(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(err.filter(QRegularExpression("^parallel: Warning: --(transferfile|return|cleanup) ignored")), err);
    return p.exitCode();
  };
  ASSERT_EQ(runRecipe(), 0);
  EXPECT_EQ(DecodedBytes(Path("archive/a.mp3")), 88200);
  EXPECT_EQ(DecodedBytes(Path("archive/disc 1/b.mp3")), 44100);

  // Run again after an interruption: what exists is kept, what is missing made.
  WriteBytes(Path("archive/a.mp3"), "kept");
  QFile::remove(Path("archive/disc 1/b.mp3"));
  ASSERT_EQ(runRecipe(), 0);
  EXPECT_EQ(ReadBytes(Path("archive/a.mp3")), "kept");
  EXPECT_EQ(DecodedBytes(Path("archive/disc 1/b.mp3")), 44100);
  EXPECT_EQ(Files().filter("archive/"),
            (QStringList{"archive/a.mp3", "archive/a.wav", "archive/disc 1/b.mp3",
                         "archive/disc 1/b.wav"}));
}

TEST_F(CliProcess, FlacInAndOut) {
  const QString wav = Wav("a.wav", 1.5);
  // The stored level is the one written.
  QDir().mkpath(Path("config/Quillane"));
  WriteBytes(Path("config/Quillane/Korvane.conf"), "[Settings]\nFLACLevel=0\n");
  TResult r = Run({"--to", "flac", "a.wav"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  QString why;
  TPlanned job{wav, Path("level0.flac"), TOutputFormat::Flac};
  TWriteChoices level0;
  level0.FlacLevel = 0;
  ASSERT_TRUE(ConvertFile(job, level0, Path("level0.flac"), [](qint64) { return true; }, &why));
  EXPECT_EQ(ReadBytes(Path("a.flac")), ReadBytes(Path("level0.flac")));

  // A FLAC source becomes a WAV unless told otherwise, with the source's samples.
  QDir().mkpath(Path("out"));
  r = Run({"-o", "out", "a.flac"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(ReadBytes(Path("out/a.wav")) == ReadBytes(wav));
}

TEST_F(CliProcess, ANameThatIsNoUtf8IsConvertedUnderItsOwnBytes) {
  const QByteArray folder = QFile::encodeName(dir.path());
  ASSERT_EQ(::rename(QFile::encodeName(Wav("a.wav", 0.2)).constData(), folder + "/bad\xff.wav"), 0);
  // The shell passes the name's bytes; a QStringList would pass text.
  QProcess p;
  p.setProcessEnvironment(Env());
  p.setWorkingDirectory(dir.path());
  p.start("bash", {"-c", "exec \"$0\" \"$(printf 'bad\\377.wav')\"", program});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QByteArray err = p.readAllStandardError();
  EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
  EXPECT_TRUE(err.contains("bad\xff.wav -> bad\xff.mp3")) << err.toStdString();
  struct stat st {};
  EXPECT_EQ(::stat(folder + "/bad\xff.mp3", &st), 0);
}

TEST_F(CliProcess, AMissingOutputFolderIsCreatedWithItsParents) {
  Wav("a.wav", 0.25);
  TResult r = Run({"-o", "new/deeper", "a.wav"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(Files(), (QStringList{"a.wav", "new/deeper/a.mp3"}));
  // Below a file no folder can be made: the file fails, and says why.
  r = Run({"-o", "a.wav/sub", "a.wav"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("a.wav: cannot create the folder a.wav/sub: Not a directory"))
      << r.err.toStdString();
}

TEST_F(CliProcess, RecursiveWalksFoldersAndKeepsTheirTreeBelowTheOutputFolder) {
  QDir().mkpath(Path("music/Disc 1/Empty"));
  Wav("music/a.wav", 0.25);
  Wav("music/Disc 1/b.WAV", 0.25);
  Mp3("music/Disc 1/c.mp3", 0.25);
  WriteBytes(Path("music/Disc 1/notes.txt"), "not a song");
  WriteBytes(Path("music/cover.jpg"), "not a song either");
  ASSERT_TRUE(QFile::link("..", Path("music/Disc 1/loop"))); // walked once all the same
  const TResult r = Run({"-r", "--to", "mp3", "-o", "out", "music"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("3 converted, 0 skipped, 0 failed")) << r.err.toStdString();
  EXPECT_EQ(Files().filter(QRegularExpression("^out/")),
            (QStringList{"out/Disc 1/b.mp3", "out/Disc 1/c.mp3", "out/a.mp3"}));
  EXPECT_EQ(DecodedBytes(Path("out/Disc 1/b.mp3")), 44100);
  // A folder without read permission is named, the rest converted; root reads any.
  if (geteuid() != 0) {
    QDir().mkpath(Path("music/Locked"));
    QFile::setPermissions(Path("music/Locked"), QFileDevice::WriteOwner);
    const TResult locked = Run({"-r", "--to", "mp3", "-o", "out2", "music"});
    QFile::setPermissions(Path("music/Locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
    EXPECT_EQ(locked.code, 1);
    EXPECT_TRUE(locked.err.contains("music/Locked: the folder cannot be read")) << locked.err.toStdString();
    EXPECT_TRUE(locked.err.contains("3 converted, 0 skipped, 1 failed")) << locked.err.toStdString();
  }
  // An output folder inside the tree walked: the same command run again
  // resumes the batch and does not take the outputs for sources.
  for (const char *summary : {"3 converted, 0 skipped, 0 failed", "0 converted, 3 skipped, 0 failed"}) {
    const TResult inside = Run({"-r", "--to", "flac", "-o", "music/flac", "music"});
    EXPECT_EQ(inside.code, 0) << inside.err.toStdString();
    EXPECT_TRUE(inside.err.contains(summary)) << inside.err.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(Path("music/flac/flac")));
  // Without -r a folder is no source.
  const TResult plain = Run({"--to", "mp3", "-o", "out", "music"});
  EXPECT_EQ(plain.code, 1);
  EXPECT_TRUE(plain.err.contains("music: is a folder")) << plain.err.toStdString();
}

TEST_F(CliProcess, FilesFromAListOrStandardInputOneALineOrNulSeparated) {
  QDir().mkpath(Path("in"));
  Wav("in/a.wav", 0.25);
  Wav("in/b c.wav", 0.25);
  Wav("in/odd\nname.wav", 0.25); // only a NUL-separated list can name it
  const struct {
    QStringList args;
    QByteArray list, stdinBytes;
    QStringList made;
  } cases[] = {
      {{"--files-from", "list.txt"}, "in/a.wav\n\nin/b c.wav\n", "", {"out/a.mp3", "out/b c.mp3"}},
      {{"-0", "--files-from", "-"}, "", QByteArray("in/odd\nname.wav\0in/a.wav\0", 26),
       {"out/a.mp3", "out/odd\nname.mp3"}},
      {{"--files-from", "-", "in/b c.wav"}, "", "in/a.wav\n", {"out/a.mp3", "out/b c.mp3"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QDir(Path("out")).removeRecursively();
    WriteBytes(Path("list.txt"), c.list);
    QProcess p;
    Start(p, QStringList{"-q", "-o", "out"} + c.args);
    p.write(c.stdinBytes);
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(Files().filter(QRegularExpression("^out/")), c.made);
  }
  const TResult missing = Run({"--files-from", "nowhere.txt"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_TRUE(missing.err.contains("--files-from nowhere.txt: ")) << missing.err.toStdString();
}

TEST_F(CliProcess, VbrIsLamesVariableRateWithTheExactLength) {
  Wav("a.wav", 1.0);
  const TResult r = Run({"--vbr", "2", "a.wav"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  const std::vector<TMp3Frame> frames = Mp3Frames(ReadBytes(Path("a.mp3")));
  ASSERT_GT(frames.size(), 2u);
  EXPECT_TRUE(frames.front().infoTag);
  // A VBR stream's tag frame says "Xing"; a constant one's "Info".
  EXPECT_TRUE(ReadBytes(Path("a.mp3")).mid(frames.front().offset, frames.front().bytes).contains("Xing"));
  EXPECT_EQ(DecodedBytes(Path("a.mp3")), 176400);
}

// Whatever sits at an output's name is never opened, by the window's
// converters or the command: a link there is replaced by the output and the
// file it named is untouched; a FIFO fails the file with a reason, where
// opening it would wait for good.
TEST_F(CliProcess, NoOutputIsWrittenThroughWhatSitsAtItsName) {
  const QString wav = Wav("a.wav", 0.3), mp3 = Mp3("b.mp3", 0.3), thesis = Path("thesis.txt");
  WriteBytes(thesis, "my thesis");
  struct Door {
    const char *what, *dest;
    std::function<QString(const QString &dest)> convert; // the failure's text, empty for none
  } doors[] = {
      {"the window's WAV to MP3", "w/a.mp3",
       [&](const QString &dest) {
         Tools->ConvertWavToMp3File(wav, dest, 256, false, false, false);
         return Errors().join(' ') + Log().join(' ');
       }},
      {"the window's MP3 to WAV", "m/b.wav",
       [&](const QString &dest) {
         Tools->AddMp3ToWavJob(mp3, dest, 88200);
         Tools->RunMp3ToWavJobs();
         return Errors().join(' ') + Log().join(' ');
       }},
      {"korvane-convert", "c/a.mp3",
       [&](const QString &dest) {
         const TResult r = Run({"--force", "-o", FolderOf(dest), wav});
         return r.code ? r.err : QString();
       }},
  };
  for (const Door &d : doors) {
    SCOPED_TRACE(d.what);
    const QString dest = Path(d.dest);
    QDir().mkpath(FolderOf(dest));
    ASSERT_TRUE(QFile::link(thesis, dest));
    prompts.shown.clear();
    frmProgress->Memo->clear();
    EXPECT_EQ(d.convert(dest).contains("Error"), false);
    EXPECT_EQ(ReadBytes(thesis), "my thesis");
    EXPECT_TRUE(QFileInfo(dest).isFile() && !QFileInfo(dest).isSymLink());

    QFile::remove(dest);
    ASSERT_EQ(mkfifo(QFile::encodeName(dest).constData(), 0600), 0);
    prompts.shown.clear();
    frmProgress->Memo->clear();
    EXPECT_TRUE(d.convert(dest).contains("is a FIFO"));
    EXPECT_FALSE(QFileInfo(dest).isFile());
    EXPECT_EQ(QDir(FolderOf(dest)).entryList({QString("*") + SafeFileTempSuffix}, QDir::Hidden | QDir::Files),
              QStringList());
  }
}

namespace {

// 16-bit stereo frames of a file as ffmpeg decodes it at its own rate.
qint64 FfmpegFrames(const QString &path) {
  QProcess p;
  p.start("ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-ac", "2", "-"});
  if (!p.waitForFinished(60000) || p.exitCode() != 0)
    return -1;
  return p.readAllStandardOutput().size() / 4;
}

// How far a lossy copy strays from its source: the RMS of the difference
// against the source's own RMS.
double RelativeError(const std::vector<int16_t> &copy, const std::vector<int16_t> &source) {
  double diff = 0, power = 0;
  for (size_t i = 0; i < std::min(copy.size(), source.size()); ++i) {
    diff += std::pow(double(copy[i]) - source[i], 2);
    power += std::pow(double(source[i]), 2);
  }
  return power > 0 ? std::sqrt(diff / power) : 1.0;
}

std::vector<int16_t> LayerPcm(const QString &path) {
  std::vector<int16_t> pcm;
  const AudioLib::Handle h = AudioLib::StreamCreateFile(path, AudioLib::FlagDecode);
  std::vector<int16_t> buf(8192);
  qint64 n;
  while (h && (n = AudioLib::ChannelReadData(h, buf.data(), qint64(buf.size()) * 2)) > 0)
    pcm.insert(pcm.end(), buf.begin(), buf.begin() + n / 2);
  AudioLib::StreamFree(h);
  return pcm;
}

} // namespace

// Opus and M4A out of a tagged WAV and back again: each output sounds like
// its source, has its exact length (Opus's at 48 kHz, where its rounding
// takes at most a frame), and each step keeps the tags, as TagLib, ffprobe
// and the library's reader see them.
TEST_F(CliProcess, OpusAndM4aOutputsAreGaplessAndKeepTheTagsBothWays) {
  const TTags tags{"Fir Song", "Glasshouse", "Caf\u00e9 Rooms", 7};
  const std::vector<int16_t> pcm = LayerPcm(Wav("plain.wav", 1.3 + 77.0 / 44100));
  {
    const std::unique_ptr<TAudioWriter> w = MakeWriter(TOutputFormat::Wav, {});
    w->SetTags(tags);
    ASSERT_EQ(WriteCdPcm(*w, Path("song.wav"), pcm), TWriteError::None);
  }
  const qint64 frames = qint64(pcm.size()) / 2;
  TResult r = Run({"--to", "opus", "song.wav"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  r = Run({"--to", "m4a", "--bitrate", "192", "song.wav"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("ipod")) << "FFmpeg's own messages stay quiet";
  EXPECT_NEAR(FfmpegFrames(Path("song.opus")), std::llround(frames * 48000.0 / 44100), 1);
  EXPECT_EQ(DecodedBytes(Path("song.m4a")), frames * 4);
  EXPECT_NEAR(DecodedBytes(Path("song.opus")), frames * 4, 4);
  for (const char *out : {"song.opus", "song.m4a"}) {
    SCOPED_TRACE(out);
    EXPECT_LT(RelativeError(LayerPcm(Path(out)), pcm), 0.1);
    EXPECT_EQ(SongTags::ReadFile(QFile::encodeName(Path(out))).Tags, tags);
  }
  ExpectTagsReadBack({{Path("song.opus"), tags}, {Path("song.m4a"), tags}});

  r = Run({"--to", "flac", "-o", "from-opus", "song.opus"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  r = Run({"-o", "from-m4a", "song.m4a"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(DecodedBytes(Path("from-m4a/song.wav")), frames * 4) << "M4A becomes WAV by default";
  ExpectTagsReadBack({{Path("from-opus/song.flac"), tags}, {Path("from-m4a/song.wav"), tags}});
}

TEST_F(CliProcess, TheBitRateIsTheTargetsOwn) {
  Wav("a.wav", 0.5);
  for (const auto &[args, error] : std::vector<std::pair<QStringList, QString>>{
           {{"--to", "opus", "--bitrate", "5", "a.wav"}, "--bitrate for Opus takes 6 to 510 kbit/s, not '5'"},
           {{"--bitrate", "600", "--to", "m4a", "a.wav"}, "--bitrate for M4A takes 16 to 512 kbit/s, not '600'"},
           {{"--bitrate", "96", "a.wav"}, "--bitrate takes one of"}}) {
    const TResult r = Run(args);
    EXPECT_EQ(r.code, ExitUsage) << args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(error)) << r.err.toStdString();
  }
  ASSERT_EQ(Run({"--to", "opus", "--bitrate", "96", "a.wav"}).code, 0);
  ASSERT_EQ(Run({"--to", "m4a", "--bitrate", "96", "a.wav"}).code, 0);
  ASSERT_EQ(Run({"--to", "opus", "-o", "default", "a.wav"}).code, 0);
  ASSERT_EQ(Run({"--to", "m4a", "-o", "default", "a.wav"}).code, 0);
  // Half a second at 96 kbit/s is some 6 KB; at the defaults, 128 and 256, more.
  EXPECT_LT(QFileInfo(Path("a.opus")).size(), QFileInfo(Path("default/a.opus")).size());
  EXPECT_LT(QFileInfo(Path("a.m4a")).size() * 2, QFileInfo(Path("default/a.m4a")).size());
}

// Files of the general decoder's containers that hold no audio that plays:
// each is named with its reason, on the command line as in the import's
// list of unreadable files, leaves no output, and the batch goes on.
TEST_F(CliProcess, BadContainersAreNamedWithTheirReasonAndTheBatchGoesOn) {
  const QString wav = Wav("good.wav", 1.0);
  ASSERT_TRUE(FfmpegEncode(wav, Path("whole.m4a"), {"-c:a", "aac"}));
  const QByteArray m4a = ReadBytes(Path("whole.m4a"));
  QFile::remove(Path("whole.m4a"));
  QByteArray drm = m4a;
  drm.replace(drm.indexOf("mp4a"), 4, "drms"); // FairPlay's sample entry
  ASSERT_TRUE(FfmpegEncode(Wav("long.wav", 2.5), Path("whole.ogg"), {"-c:a", "libvorbis"}));
  QFile::remove(Path("long.wav"));
  QByteArray ogg = ReadBytes(Path("whole.ogg"));
  QFile::remove(Path("whole.ogg"));
  QByteArray header = ogg, page = ogg;
  header.replace(40, 20, QByteArray(20, '\x55')); // inside the stream's first page
  // The fourth page, the second of the audio after the two of the headers:
  // FFmpeg would read on past it, without the second it holds.
  qsizetype fourth = 0;
  for (int i = 0; i < 3; ++i)
    fourth = ogg.indexOf("OggS", fourth + 4);
  ASSERT_GT(ogg.indexOf("OggS", fourth + 4), fourth) << "a page follows";
  page.replace(fourth + 40, 20, QByteArray(20, '\x55'));
  ASSERT_TRUE(FfmpegEncode(wav, Path("silent.mp4"), {"-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=10",
                                                     "-map", "1:v", "-c:v", "mpeg4"}));
  const struct {
    const char *name;
    QByteArray bytes; // none: made above
    const char *reason;
  } cases[] = {
      {"cut.m4a", m4a.left(m4a.size() / 2), "damaged or cut short"}, // no index: it comes last
      {"song.m4p", drm, "protected (DRM): it cannot be decoded"},
      {"silent.mp4", {}, "holds no audio stream"},
      {"text.m4a", "just some words, no audio\n", "not an audio file of a known format"},
      {"header.ogg", header, "damaged or cut short"},
      {"page.ogg", page, "damaged or cut short"},
  };
  QStringList args{"--to", "flac", "good.wav"};
  for (const auto &c : cases) {
    if (!c.bytes.isEmpty())
      WriteBytes(Path(c.name), c.bytes);
    ASSERT_TRUE(QFile::exists(Path(c.name))) << c.name;
    args << c.name;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SongTags::ErrorText(SongTags::ReadFile(QFile::encodeName(Path(c.name))).Error), c.reason);
  }
  const TResult r = Run(args);
  EXPECT_EQ(r.code, 1) << r.err.toStdString();
  for (const auto &c : cases)
    EXPECT_TRUE(r.err.contains(QString("%1: %2").arg(c.name, c.reason))) << c.name << "\n" << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("1 converted, 0 skipped, 6 failed")) << r.err.toStdString();
  EXPECT_EQ(Files(), (QStringList{"cut.m4a", "good.flac", "good.wav", "header.ogg", "page.ogg", "silent.mp4",
                                  "song.m4p", "text.m4a"}));
}

// An existing output is skipped only when it is whole: one cut short is made
// again in its place and counted so, one of the source's length is kept.
TEST_F(CliProcess, AShortExistingOutputIsMadeAgain) {
  Wav("whole.wav", 1.0);
  Wav("cut.wav", 1.0);
  ASSERT_EQ(Run({"whole.wav", "cut.wav"}).code, 0);
  const QByteArray whole = ReadBytes(Path("whole.mp3")), full = ReadBytes(Path("cut.mp3"));
  WriteBytes(Path("cut.mp3"), full.left(full.size() / 2)); // a rip or a disk cut short
  const TResult r = Run({"whole.wav", "cut.wav"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("whole.wav: skipped")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("cut.mp3 is incomplete")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("1 converted (1 of them redone), 1 skipped, 0 failed")) << r.err.toStdString();
  EXPECT_EQ(ReadBytes(Path("cut.mp3")), full);
  EXPECT_EQ(ReadBytes(Path("whole.mp3")), whole);
}
