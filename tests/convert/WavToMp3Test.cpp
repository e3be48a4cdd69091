// WAV files to MP3 files: the frame headers the choices give, exact lengths,
// Cancel, a missing encoder, and the failures a user can cause.
#include <QDir>
#include <QFile>
#include <optional>
#include <sys/stat.h>

#include "ConvertFixture.h"
#include "Mp3Frames.h"
#include "convert/Convertfiles.h"
#include "platform/base/FileNames.h"

namespace {

struct WavToMp3 : ConvertTest {
  static QString Mp3Name(const QString &wav) { return ChangeFileExt(wav, ".mp3"); }
  // The frames that carry sound (the tag frame excluded).
  static std::vector<TMp3Frame> SoundFrames(const QString &mp3) {
    std::vector<TMp3Frame> all = Mp3Frames(ReadBytes(mp3)), sound;
    for (const TMp3Frame &f : all)
      if (!f.infoTag)
        sound.push_back(f);
    return sound;
  }
  static QStringList JobLines(const QString &wav, bool completed) {
    QStringList l{"-- Converting WAV file to MP3 --", " Source: " + wav,
                  " Destination: " + Mp3Name(wav)};
    if (completed)
      l << "*** Completed ***" << "";
    return l;
  }
  // Frames of 44.1 kHz stereo the whole MP3 decodes to through the program's
  // own decoder.
  static qint64 OwnDecodedFrames(const QString &mp3) {
    const TStreamOwner s{AudioLib::StreamCreateFile(mp3, AudioLib::FlagDecode)};
    std::vector<char> buf(1 << 16);
    qint64 bytes = 0, n = 0;
    while ((n = AudioLib::ChannelReadData(s.h, buf.data(), qint64(buf.size()))) > 0)
      bytes += n;
    return bytes / 4;
  }
};

TEST_F(WavToMp3, AMixedBatchCarriesTheChosenBitsAndDecodesToItsLength) {
  struct Source {
    const char *name;
    double seconds;
    int format, rate, channels;
  } sources[] = {
      {"stereo16.wav", 0.8, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
      {"mono8_48k.wav", 0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 48000, 1},
      {"stereo24.wav", 0.6, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2},
      {"float48k.wav", 0.4, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2},
  };
  struct Choice {
    int kbps;
    bool crc, original, priv;
  } choices[] = {{192, true, true, true}, {320, false, false, false}, {128, false, true, false}};
  for (const Choice &c : choices) {
    SCOPED_TRACE(c.kbps);
    QStringList log;
    for (const Source &s : sources) {
      const QString wav = Wav(s.name, s.seconds, s.format, s.rate, s.channels);
      Tools->AddWavToMp3Job(wav, Mp3Name(wav), Tools->GetFileLength(wav), c.kbps, c.crc,
                            c.original, c.priv);
      log << JobLines(wav, true);
    }
    Tools->RunWavToMp3Jobs();
    EXPECT_TRUE(Boxes().isEmpty()) << Errors().join(", ").toStdString();
    EXPECT_EQ(Log(), log);
    EXPECT_EQ(Tools->JobsDone, Tools->JobsTotal) << "the bars end at their ends";
    for (const Source &s : sources) {
      SCOPED_TRACE(s.name);
      const QString mp3 = Mp3Name(Path(s.name));
      const std::vector<TMp3Frame> frames = SoundFrames(mp3);
      ASSERT_FALSE(frames.empty());
      for (const TMp3Frame &f : frames) {
        ASSERT_EQ(f.kbps, c.kbps);
        ASSERT_EQ(f.rateHz, s.rate) << "a rate MP3 has is kept";
        ASSERT_EQ(f.mode, s.channels == 1 ? 3 : 0) << "stereo, a mono source mono";
        ASSERT_EQ(f.crc, c.crc);
        ASSERT_EQ(f.original, c.original);
        ASSERT_EQ(f.privateBit, c.priv);
        ASSERT_FALSE(f.copyright);
      }
      EXPECT_EQ(frames.back().offset + frames.back().bytes, ReadBytes(mp3).size())
          << "nothing but whole frames";
      // The length tag tells decoders the encoder's delay and padding.
      const qint64 source = qint64(std::llround(s.seconds * 44100));
      EXPECT_EQ(OwnDecodedFrames(mp3), source);
      const qint64 cli = DecodedFrames("mpg123", mp3);
      if (cli >= 0) {
        EXPECT_EQ(cli, source);
      }
    }
  }
}

TEST_F(WavToMp3, CancelDuringTheSecondOfThreeFiles) {
  for (const char *name : {"a.wav", "b.wav", "c.wav"})
    Tools->AddWavToMp3Job(Wav(name, 1.0), Mp3Name(Path(name)), 176400, 128, false, false, false);
  CancelDuringJob(2);
  Tools->RunWavToMp3Jobs();
  EXPECT_EQ(OwnDecodedFrames(Path("a.mp3")), 44100);
  const qint64 b = OwnDecodedFrames(Path("b.mp3"));
  EXPECT_GT(b, 0);
  EXPECT_LT(b, 44100);
  const std::vector<TMp3Frame> frames = Mp3Frames(ReadBytes(Path("b.mp3")));
  ASSERT_FALSE(frames.empty());
  EXPECT_TRUE(frames.front().infoTag) << "the cut file is finished like a whole one";
  EXPECT_EQ(frames.back().offset + frames.back().bytes, ReadBytes(Path("b.mp3")).size());
  EXPECT_FALSE(QFile::exists(Path("c.mp3")));
  EXPECT_EQ(Log(), JobLines(Path("a.wav"), true) + JobLines(Path("b.wav"), true));
  EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(WavToMp3, WithoutTheEncoderOneInterfaceErrorAndNoFile) {
  qputenv("KORVANE_MP3_ENCODER", QFile::encodeName(Path("missing/libmp3lame.so.0")));
  Tools->LoadEncoder();
  qunsetenv("KORVANE_MP3_ENCODER");
  for (const char *name : {"a.wav", "b.wav", "c.wav"})
    Tools->AddWavToMp3Job(Wav(name, 0.2), Mp3Name(Path(name)), 35280, 256, false, false, false);
  Tools->RunWavToMp3Jobs();
  EXPECT_EQ(Errors(), QStringList{"Interface Error"});
  EXPECT_EQ(QDir(dir.path()).entryList({"*.mp3"}, QDir::Files), QStringList());
  Tools->LoadEncoder();
  EXPECT_FALSE(Tools->EncoderMissing);
}

// Paths this process holds open.
QStringList OpenFiles() {
  QStringList l;
  for (const QFileInfo &fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files))
    l << fd.symLinkTarget();
  return l;
}

TEST_F(WavToMp3, FailuresReportAndLeaveNothingOpenOrHarmed) {
  const QString wav = Wav("song.wav", 0.5);
  QDir().mkpath(Path("folder.mp3"));
  ASSERT_EQ(mkfifo(QFile::encodeName(Path("fifo.mp3")).constData(), 0600), 0);
  WriteBytes(Path("garbage.wav"), "RIFF\x10\0\0\0WAVEjunkjunk" + QByteArray(100, '\x01'));
  struct Case {
    const char *what;
    QString source, dest;
    const char *error;
    const char *cause = nullptr; // the log line that says why
    rlim_t fileLimit = 0;        // a disk full after this many bytes
  } cases[] = {
      {"an MP3 picked as a WAV: its own destination", Mp3("picked.mp3", 0.3), Path("picked.mp3"),
       "Destination File"},
      {"a folder where the file goes", wav, Path("folder.mp3"), "Destination File", "is a folder"},
      {"a FIFO where the file goes", wav, Path("fifo.mp3"), "Destination File", "is a FIFO"},
      {"a device where the file goes", wav, "/dev/full", "Destination File", "is a device"},
      {"a source removed since it was added", Path("removed.wav"), Path("removed.mp3"),
       "Source File"},
      {"a damaged WAV", Path("garbage.wav"), Path("garbage.mp3"), "Source File"},
      {"a full disk", wav, Path("full.mp3"), nullptr, "File too large", 2048},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    prompts.shown.clear();
    const QByteArray before = ReadBytes(c.source);
    Tools->AddWavToMp3Job(c.source, c.dest, 88200, 256, false, false, false);
    Tools->AddWavToMp3Job(wav, Path("after.mp3"), 88200, 256, false, false, false);
    {
      std::optional<TFileSizeLimit> disk;
      if (c.fileLimit)
        disk.emplace(c.fileLimit);
      Tools->RunWavToMp3Jobs();
    }
    EXPECT_EQ(ReadBytes(c.source), before) << "the source is untouched";
    if (c.error) {
      EXPECT_EQ(Errors(), QStringList{c.error});
    } else {
      ASSERT_EQ(Errors().size(), 1);
      EXPECT_TRUE(Errors()[0] == "Writing MP3" || Errors()[0] == "Finalizing MP3")
          << Errors()[0].toStdString();
      EXPECT_FALSE(QFileInfo::exists(c.dest)) << "no half file under the name";
    }
    if (c.cause) {
      EXPECT_TRUE(Log().contains(c.cause)) << Log().join('|').toStdString();
    }
    EXPECT_FALSE(QFile::exists(Path("after.mp3"))) << "the batch ends at the failed job";
    EXPECT_FALSE(OpenFiles().contains(QFileInfo(c.dest).absoluteFilePath()))
        << "the failed file is closed";
    EXPECT_EQ(QDir(Path("")).entryList({"*.korvane-part"}, QDir::Hidden | QDir::Files),
              QStringList()) << "no temporary left";
  }
  EXPECT_EQ(QFileInfo(Path("fifo.mp3")).isFile(), false) << "the FIFO is left as it was";
}

// A disk that fills at the encoder's last frames fails the file at its close.
TEST_F(WavToMp3, AFileThatCannotBeClosedIsNoSuccess) {
  const QString wav = Wav("short.wav", 0.1);
  ASSERT_TRUE(Tools->ConvertWavToMp3File(wav, Path("whole.mp3"), 256, false, false, false));
  frmProgress->Memo->clear();
  TFileSizeLimit disk(rlim_t(QFileInfo(Path("whole.mp3")).size() - 1));
  EXPECT_FALSE(Tools->ConvertWavToMp3File(wav, Path("short.mp3"), 256, false, false, false));
  EXPECT_EQ(Errors(), QStringList{"Finalizing MP3"});
  EXPECT_FALSE(Log().contains("*** Completed ***"));
}

TEST_F(WavToMp3, AnEmptySourceStillMakesAFinishedFile) {
  const QString wav = Wav("empty.wav", 0);
  Tools->AddWavToMp3Job(wav, Mp3Name(wav), 0, 256, false, false, false);
  Tools->RunWavToMp3Jobs();
  EXPECT_TRUE(Boxes().isEmpty());
  EXPECT_EQ(Log(), JobLines(wav, true));
  EXPECT_EQ(OwnDecodedFrames(Mp3Name(wav)), 0);
}

} // namespace
