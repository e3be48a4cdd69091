// MP3 files to WAV files: a mixed batch, Cancel, and the files a user can get
// wrong.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ConvertFixture.h"
#include "convert/Convertfiles.h"
#include "platform/base/FileNames.h"
#include "platform/tags/TagBlocks.h"

namespace {

struct Mp3ToWav : ConvertTest {
  // A VBR MP3 with ID3v1 and ID3v2 tags, made by the LAME command line.
  QString TaggedVbrMp3(const QString &name, double seconds, int rate) {
    const QString wav = Wav(name + ".src.wav", seconds, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate);
    QProcess lame;
    lame.start("lame", {"--quiet", "-V", "4", "--add-id3v2", "--tt", "Title", "--ta", "Artist",
                        wav, Path(name)});
    if (!lame.waitForFinished(30000) || lame.exitCode() != 0)
      ADD_FAILURE() << "the lame command line is needed";
    return Path(name);
  }
  void Queue(const QString &mp3, const QString &wav) {
    Tools->AddMp3ToWavJob(mp3, wav, Tools->GetFileLength(mp3));
  }
  static QStringList JobLines(const QString &mp3, const QString &wav, bool completed) {
    QStringList l{"-- Converting MP3 file to WAV --", " Source: " + mp3, " Destination: " + wav};
    if (completed)
      l << "***Completed***" << "";
    return l;
  }
};

TEST_F(Mp3ToWav, AMixedBatchConvertsCompletely) {
  struct Source {
    QString mp3;
    double seconds;
    quint32 rate; // the MP3's own, which the WAV keeps
  } sources[] = {{Mp3("cbr.mp3", 1.0), 1.0, 44100}, {TaggedVbrMp3("vbr.mp3", 0.7, 48000), 0.7, 48000}};
  QStringList log;
  qint64 total = 0;
  for (const Source &s : sources) {
    const QString wav = ChangeFileExt(s.mp3, ".wav");
    Queue(s.mp3, wav);
    total += Tools->GetFileLength(s.mp3);
    log << JobLines(s.mp3, wav, true);
  }
  Tools->RunMp3ToWavJobs();
  EXPECT_TRUE(Boxes().isEmpty()) << Errors().join(", ").toStdString();
  EXPECT_EQ(Log(), log);
  for (const Source &s : sources) {
    SCOPED_TRACE(s.mp3.toStdString());
    const QString wav = ChangeFileExt(s.mp3, ".wav");
    const TWavSizes sizes = WavSizes(wav);
    // The tagged source's title and artist follow the data.
    const qint64 tags =
        s.mp3.endsWith("vbr.mp3") ? TagBlocks::WavChunks({"Title", "Artist", "", 0}).size() : 0;
    EXPECT_EQ(sizes, (TWavSizes{quint32(sizes.fileBytes - 8), quint32(sizes.fileBytes - 44 - tags),
                                sizes.fileBytes}));
    EXPECT_EQ(qFromLittleEndian<quint32>(ReadBytes(wav).constData() + 24), s.rate);
    EXPECT_NEAR(double(sizes.data / 4), s.seconds * s.rate, 1152);
    const qint64 frames = DecodedFrames("sox", wav); // made 44.1 kHz
    if (frames >= 0) {
      EXPECT_NEAR(double(frames), double(sizes.data / 4) * 44100 / s.rate, 1);
    }
  }
  EXPECT_EQ(Tools->JobsDone, total) << "the progress counts the time of each source";
  EXPECT_EQ(frmProgress->LabCurSoFar->text(), "00:00") << "each job ends by showing 0";
}

TEST_F(Mp3ToWav, CancelDuringTheSecondOfThreeFiles) {
  const QString mp3 = Mp3("song.mp3", 1.0);
  for (const char *name : {"a", "b", "c"}) {
    QFile::copy(mp3, Path(QString(name) + ".mp3"));
    Queue(Path(QString(name) + ".mp3"), Path(QString(name) + ".wav"));
  }
  CancelDuringJob(2);
  Tools->RunMp3ToWavJobs();
  const TWavSizes a = WavSizes(Path("a.wav")), b = WavSizes(Path("b.wav"));
  EXPECT_EQ(a, Matching(a.fileBytes));
  EXPECT_NEAR(double(a.data), 176400, 1152 * 4);
  EXPECT_EQ(b, Matching(b.fileBytes)) << "the cut file is a valid WAV";
  EXPECT_GT(b.data, 0u);
  EXPECT_LT(b.data, a.data);
  EXPECT_FALSE(QFile::exists(Path("c.wav")));
  EXPECT_EQ(Log(), JobLines(Path("a.mp3"), Path("a.wav"), true) +
                       JobLines(Path("b.mp3"), Path("b.wav"), false));
  EXPECT_TRUE(Boxes().isEmpty());
  EXPECT_TRUE(Tools->Jobs.empty());
}

TEST_F(Mp3ToWav, ACancelIsSeenAtOnceBetweenRefreshes) {
  // 20 s of MP3 decode in some 20 ms: only a few message pumps, one of them
  // after the first block of each job.
  const QString first = Mp3("first.mp3", 0.2), second = Mp3("long.mp3", 20.0);
  Tools->AddMp3ToWavJob(first, Path("first.wav"), 0.2 * 176400);
  Tools->AddMp3ToWavJob(second, Path("long.wav"), 20 * 176400);
  QTimer click; // runs at every pump
  click.setInterval(0);
  QObject::connect(&click, &QTimer::timeout, [&] {
    if (Log().contains(" Source: " + second)) {
      click.stop();
      frmProgress->ButCancel->click();
    }
  });
  click.start();
  Tools->RunMp3ToWavJobs();
  EXPECT_EQ(WavSizes(Path("long.wav")), Matching(44 + 40960)) << "stopped after its first block";
}

TEST_F(Mp3ToWav, FilesTheUserGotWrongAreReportedAndNothingIsHarmed) {
  const QString mp3 = Mp3("song.mp3", 0.5);
  QDir().mkpath(Path("folder.wav"));
  WriteBytes(Path("garbage.mp3"), QByteArray(20000, '\x55'));
  QByteArray half = ReadBytes(mp3);
  half.truncate(half.size() / 2);
  WriteBytes(Path("truncated.mp3"), half);
  const QString wavSource = Wav("picked.wav", 0.3);
  struct Case {
    const char *what;
    QString source, dest;
    const char *error; // nullptr: converts
  } cases[] = {
      {"a WAV picked as an MP3: its own destination", wavSource, wavSource, "Destination File"},
      {"a folder where the file goes", mp3, Path("folder.wav"), "Destination File"},
      {"a folder that does not exist", mp3, Path("gone/song.wav"), "Destination File"},
      {"a source removed since it was added", Path("removed.mp3"), Path("removed.wav"),
       "Source File"},
      {"a file that is no MP3", Path("garbage.mp3"), Path("garbage.wav"), "Source File"},
      {"a truncated MP3: what is there", Path("truncated.mp3"), Path("truncated.wav"), nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    prompts.shown.clear();
    const QByteArray before = ReadBytes(c.source);
    Tools->AddMp3ToWavJob(c.source, c.dest, 176400);
    Tools->AddMp3ToWavJob(mp3, Path("after.wav"), 176400);
    QFile::remove(Path("after.wav"));
    Tools->RunMp3ToWavJobs();
    EXPECT_EQ(ReadBytes(c.source), before) << "the source is untouched";
    if (c.error) {
      EXPECT_EQ(Errors(), QStringList{c.error});
      EXPECT_EQ(prompts.shown.back().owner, frmProgress) << "the box is seen above the progress";
      EXPECT_FALSE(QFile::exists(Path("after.wav"))) << "the batch ends at the failed job";
      EXPECT_EQ(Log().mid(0, 3), JobLines(c.source, c.dest, false)) << "the log names the file";
    } else {
      EXPECT_TRUE(Boxes().isEmpty());
      const TWavSizes sizes = WavSizes(c.dest);
      EXPECT_EQ(sizes, Matching(sizes.fileBytes));
      EXPECT_GT(sizes.data, 0u);
      EXPECT_TRUE(QFile::exists(Path("after.wav")));
    }
  }
}

TEST_F(Mp3ToWav, AFullDiskIsReportedNotCompleted) {
  Tools->AddMp3ToWavJob(Mp3("song.mp3", 0.5), Path("song.wav"), 88200);
  {
    TFileSizeLimit disk(4096);
    Tools->RunMp3ToWavJobs();
  }
  EXPECT_EQ(Errors(), QStringList{"Writing WAV"});
  EXPECT_FALSE(Log().contains("***Completed***"));
  EXPECT_FALSE(QFileInfo::exists(Path("song.wav"))) << "no half file under the name";
}

} // namespace
