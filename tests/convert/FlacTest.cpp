// FLAC files in and out: every kind of FLAC plays and converts as WAV and MP3
// files do, damaged ones are refused with the usual messages, and the FLAC
// files written are lossless and pass the reference decoder's test.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "ConvertFixture.h"
#include "audio/FlacWriter.h"
#include "audio/WriteJob.h"
#include "convert/CliConvert.h"

using namespace AudioLib;

namespace {

struct Flac : ConvertTest {
  // A sine as FLAC through libsndfile; tags go into its Vorbis comments.
  QString FlacFile(const QString &name, int bits, int channels, int rate, bool tags,
                   double seconds = 0.4) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_FLAC | (bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16);
    SNDFILE *f = sf_open(QFile::encodeName(Path(name)).constData(), SFM_WRITE, &info);
    EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
    if (!f)
      return Path(name);
    if (tags) {
      sf_set_string(f, SF_STR_TITLE, "Intro \xc3\xa9t\xc3\xa9");
      sf_set_string(f, SF_STR_ARTIST, "Artist");
      sf_set_string(f, SF_STR_ALBUM, "Album");
    }
    const qint64 frames = qint64(seconds * rate);
    std::vector<int> pcm(size_t(frames * channels));
    for (qint64 i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c)
        pcm[size_t(i * channels + c)] =
            int(std::sin(2 * M_PI * 441 * double(i) / rate + c) * (c ? 0.25 : 0.5) * 2147483647.0);
    sf_writef_int(f, pcm.data(), frames);
    sf_close(f);
    return Path(name);
  }
  // All the PCM a decode stream delivers.
  static QByteArray Decoded(const QString &path) {
    const TStreamOwner s{StreamCreateFile(path, FlagDecode)};
    QByteArray all, block(40960, 0);
    while (s.h && ChannelState(s.h) != StateStopped) {
      const qint64 n = ChannelReadData(s.h, block.data(), block.size());
      all += block.left(n > 0 ? n : 0);
    }
    return all;
  }
  // "flac -t" on a file: true when it passes; skipped where the tool is missing.
  static bool ReferenceTestPasses(const QString &path) {
    if (QStandardPaths::findExecutable("flac").isEmpty())
      return true;
    QProcess p;
    p.start("flac", {"-t", "-s", path});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
};

TEST_F(Flac, EveryKindPlaysAndConvertsAsWavDoes) {
  struct Case {
    int bits, channels, rate;
    bool tags;
  } cases[] = {{16, 2, 44100, false}, {16, 2, 44100, true}, {16, 1, 44100, false},
               {24, 2, 44100, true},  {24, 1, 48000, false}, {16, 2, 48000, true},
               {24, 2, 96000, false}, {16, 1, 96000, true}};
  for (const Case &c : cases) {
    const QString name = QString("%1bit-%2ch-%3%4.flac")
                             .arg(c.bits)
                             .arg(c.channels)
                             .arg(c.rate)
                             .arg(c.tags ? "-tagged" : "");
    SCOPED_TRACE(name.toStdString());
    const QString flac = FlacFile(name, c.bits, c.channels, c.rate, c.tags);
    // The same samples as a WAV: the FLAC must decode exactly as it does.
    const QString wav = Path(name + ".wav");
    {
      SF_INFO info{};
      SNDFILE *in = sf_open(QFile::encodeName(flac).constData(), SFM_READ, &info);
      ASSERT_NE(in, nullptr);
      const sf_count_t frames = info.frames;
      std::vector<int> pcm(size_t(frames * info.channels));
      sf_readf_int(in, pcm.data(), frames);
      sf_close(in);
      info.format = SF_FORMAT_WAV | (c.bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16);
      SNDFILE *out = sf_open(QFile::encodeName(wav).constData(), SFM_WRITE, &info);
      ASSERT_NE(out, nullptr);
      sf_writef_int(out, pcm.data(), frames);
      sf_close(out);
    }
    const QByteArray pcm = Decoded(flac);
    EXPECT_EQ(pcm.size(), qRound64(0.4 * 44100) * 4);
    EXPECT_TRUE(pcm == Decoded(wav)) << "decoded as the same samples in a WAV are";
    EXPECT_EQ(Tools->GetFileLength(flac), pcm.size());

    Tools->PlayFile(flac, name);
    EXPECT_TRUE(Tools->IsPlaying());
    Tools->Stop();

    // Converted, the source's own samples at its own rate, channels and bits.
    ASSERT_TRUE(Tools->ConvertFile(flac, Path("out.wav"), "FLAC", TOutputFormat::Wav, {}));
    EXPECT_EQ(NativeAudio(Path("out.wav")), NativeAudio(wav));
    ASSERT_TRUE(Tools->ConvertFile(flac, Path("out.flac"), "FLAC", TOutputFormat::Flac, {}));
    EXPECT_EQ(NativeAudio(Path("out.flac")), NativeAudio(flac));
  }
  EXPECT_TRUE(Boxes().isEmpty()) << Errors().join(", ").toStdString();
}

TEST_F(Flac, DamagedFilesAreRefusedWithTheUsualMessages) {
  const QByteArray good = ReadBytes(FlacFile("good.flac", 16, 2, 44100, true, 1.0));
  struct Case {
    const char *name;
    QByteArray bytes;
    const char *why; // what the command line says
  } cases[] = {
      {"garbage.flac", "fLaC" + QByteArray(4000, '\x5a'), "damaged or cut short"},
      {"header-cut.flac", good.left(20), "damaged or cut short"},
      {"empty.flac", QByteArray(), "not an audio file of a known format"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    prompts.shown.clear();
    WriteBytes(Path(c.name), c.bytes);
    EXPECT_EQ(StreamCreateFile(Path(c.name), FlagDecode), 0u);
    EXPECT_EQ(Tools->GetFileLength(Path(c.name)), 0);
    EXPECT_EQ(Errors(), QStringList{"MP3 Length Error"});
    QString why;
    EXPECT_LT(CliConvert::SourceLength(Path(c.name), &why), 0);
    EXPECT_EQ(why, c.why);
  }
  // Cut inside its audio: what is there plays and converts, as a cut WAV does.
  WriteBytes(Path("cut.flac"), good.left(good.size() / 2));
  prompts.shown.clear();
  Tools->Cancelled = false; // raised by the reports above
  EXPECT_TRUE(Tools->ConvertFile(Path("cut.flac"), Path("cut.wav"), "FLAC", TOutputFormat::Wav, {}))
      << Errors().join(", ").toStdString();
  const TWavSizes cut = WavSizes(Path("cut.wav"));
  EXPECT_EQ(cut.riff, cut.fileBytes - 8);
  EXPECT_GT(cut.data, 0u);
  EXPECT_LT(cut.data, 44100u * 4);
}

// Some taggers put an ID3v2 tag in front of a FLAC stream; FLAC decoders pass
// over it, and so must the test that tells a file's kind by its content.
TEST_F(Flac, AFileBehindAnId3v2TagPlaysAsWithoutIt) {
  const QByteArray flac = ReadBytes(FlacFile("plain.flac", 16, 2, 44100, false));
  const QByteArray body = QByteArray("TIT2\x00\x00\x00\x05\x00\x00\x00Tag!", 15) + QByteArray(200, '\0');
  QByteArray tag("ID3\x03\x00\x00\x00\x00", 8);
  tag += char(body.size() >> 7) + QByteArray(1, char(body.size() & 0x7F));
  WriteBytes(Path("tagged.flac"), tag + body + flac);
  const QByteArray plain = Decoded(Path("plain.flac"));
  ASSERT_GT(plain.size(), 0);
  EXPECT_TRUE(Decoded(Path("tagged.flac")) == plain);
  QString why;
  EXPECT_EQ(CliConvert::SourceLength(Path("tagged.flac"), &why), plain.size()) << why.toStdString();
}

TEST_F(Flac, OutputsAreLosslessAtEveryLevelAndPassTheReferenceTest) {
  const QString wav = Wav("source.wav", 1.3);
  const QByteArray pcm = ReadBytes(wav).mid(44);
  for (const int level : {0, 5, 8}) {
    SCOPED_TRACE(level);
    TWriteChoices choices;
    choices.FlacLevel = level;
    const QString out = Path(QString("level%1.flac").arg(level));
    ASSERT_TRUE(Tools->ConvertFile(wav, out, "WAV", TOutputFormat::Flac, choices));
    EXPECT_TRUE(Decoded(out) == pcm);
    EXPECT_TRUE(ReferenceTestPasses(out));
  }
  EXPECT_NE(ReadBytes(Path("level0.flac")), ReadBytes(Path("level8.flac")))
      << "the level is the one asked for";
  EXPECT_EQ(Log().filter("-- Converting WAV file to FLAC --").size(), 3);
  EXPECT_EQ(Log().filter("***Completed***").size(), 3);
}

TEST_F(Flac, ACancelledFileIsAValidShorterOneAndAFullDiskIsAFailure) {
  const QString wav = Wav("long.wav", 3.0);
  Tools->AddFileJob(wav, Path("cut.flac"), Tools->GetFileLength(wav), "WAV", TOutputFormat::Flac,
                    {});
  CancelDuringJob(1);
  Tools->RunFileJobs();
  const QByteArray cut = Decoded(Path("cut.flac"));
  EXPECT_GT(cut.size(), 0);
  EXPECT_LT(cut.size(), 3 * 176400);
  EXPECT_TRUE(cut == ReadBytes(wav).mid(44, cut.size()));
  EXPECT_TRUE(ReferenceTestPasses(Path("cut.flac")));
  EXPECT_TRUE(Log().filter("Completed").isEmpty()) << "no completion line for a cut file";

  TFlacWriter full(5);
  EXPECT_EQ(full.Open("/dev/full", QString(), {}, 0), TWriteError::WritingFlac);
  EXPECT_EQ(full.Cause(), "No space left on device");
  EXPECT_EQ(TFlacWriter(5).Open(Path("missing/x.flac"), QString(), {}, 0), TWriteError::DestinationFile);
}

} // namespace

// As flac writes them: a seek point every 10 s, and 8 KiB of padding for
// tags to grow into, read back by the reference tool.
TEST_F(Flac, OutputsCarryASeekTableAndPadding) {
  if (QStandardPaths::findExecutable("metaflac").isEmpty())
    GTEST_SKIP() << "metaflac is not installed";
  WriteSilentWav(Path("long.wav"), 25 * 176400);
  ASSERT_TRUE(Tools->ConvertFile(Path("long.wav"), Path("long.flac"), "WAV", TOutputFormat::Flac, {}));
  QProcess p;
  p.start("metaflac", {"--list", Path("long.flac")});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString list = QString::fromUtf8(p.readAllStandardOutput());
  // Each point is the frame that holds its 10 s mark (frames of 4096 samples).
  std::vector<qint64> points;
  for (const auto &m : QRegularExpression("point \\d+: sample_number=(\\d+)").globalMatch(list))
    points.push_back(m.captured(1).toLongLong());
  ASSERT_EQ(points.size(), 3u) << list.toStdString();
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_LE(points[i], qint64(i) * 441000);
    EXPECT_GT(points[i], qint64(i) * 441000 - 4096);
  }
  EXPECT_TRUE(list.contains(QRegularExpression("type: 1 \\(PADDING\\)\\s+is last: \\w+\\s+length: 8192")))
      << list.toStdString();
}
