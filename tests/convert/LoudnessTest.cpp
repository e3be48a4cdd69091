// Loudness and ReplayGain: the EBU test signals that can be generated read
// their stated loudness, the gains and peaks agree with the common tagger,
// and the tags round-trip in every format without touching the audio.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "EngineModules.h"
#include "TestHelpers.h"
#include "audio/LoudnessScan.h"
#include "audio/Progress.h"
#include "audio/Sndtools.h"
#include "platform/audio/AudioLib.h"
#include "platform/base/NativePath.h"
#include "platform/tags/ReplayGainTags.h"

namespace {

bool Sh(const QString &cmd) { return QProcess::execute("sh", {"-c", cmd}) == 0; }

// The PCM the audio layer decodes from a file.
QByteArray Decoded(const QString &path) {
  const TStreamOwner s{AudioLib::StreamCreateFile(path, AudioLib::FlagDecode)};
  QByteArray pcm, buf(1 << 16, 0);
  while (s.h && AudioLib::ChannelState(s.h) == AudioLib::StatePlaying) {
    const qint64 n = AudioLib::ChannelReadData(s.h, buf.data(), buf.size());
    if (n <= 0)
      break;
    pcm.append(buf.constData(), n);
  }
  return pcm;
}

class Loudness : public ::testing::Test {
protected:
  QTemporaryDir dir;
  QString Path(const QString &name) const { return dir.path() + "/" + name; }
  double Lufs(const QString &file) {
    const std::vector<LoudnessScan::TSong> s = LoudnessScan::Measure({file}, false);
    EXPECT_TRUE(s[0].Error.isEmpty()) << s[0].Error.toStdString();
    return s[0].Lufs;
  }
};

TEST_F(Loudness, TheGeneratedTestSignalsReadTheirLoudness) {
  // EBU Tech 3341 cases 1 and 2, at both rates, and case 3's sequence.
  const struct {
    const char *name, *synth;
    double lufs;
  } cases[] = {
      {"sine23_44k", "-r 44100 -c 2 %1 synth 20 sine 1000 gain -23", -23.0},
      {"sine33_44k", "-r 44100 -c 2 %1 synth 20 sine 1000 gain -33", -33.0},
      {"sine23_48k", "-r 48000 -c 2 %1 synth 20 sine 1000 gain -23", -23.0},
      {"sine33_48k", "-r 48000 -c 2 %1 synth 20 sine 1000 gain -33", -33.0},
  };
  for (const auto &c : cases) {
    const QString file = Path(QString(c.name) + ".wav");
    ASSERT_TRUE(Sh("sox -q -n -b 16 " + QString(c.synth).arg(file)));
    EXPECT_NEAR(Lufs(file), c.lufs, 0.1) << c.name;
  }
  // -36, -23, -36 dBFS for 10, 60 and 10 s: the gate leaves the -23 part.
  const QString a = Path("a.wav"), b = Path("b.wav"), seq = Path("seq.wav");
  ASSERT_TRUE(Sh("sox -q -n -b 16 -r 48000 -c 2 " + a + " synth 10 sine 1000 gain -36"));
  ASSERT_TRUE(Sh("sox -q -n -b 16 -r 48000 -c 2 " + b + " synth 60 sine 1000 gain -23"));
  ASSERT_TRUE(Sh(QString("sox -q %1 %2 %1 %3").arg(a, b, seq)));
  EXPECT_NEAR(Lufs(seq), -23.0, 0.1) << "case 3";
}

TEST_F(Loudness, GainsAndPeaksAgreeWithTheCommonTagger) {
  if (QStandardPaths::findExecutable("loudgain").isEmpty())
    GTEST_SKIP() << "no loudgain here";
  // An album of three: quiet, loud and clipping-hot, as FLACs both tag alike.
  const char *synths[] = {"synth 8 sine 440 pinknoise vol 0.1", "synth 8 sine 330 pinknoise vol 0.5",
                          "synth 8 square 220 pinknoise vol 0.98"};
  QStringList ours;
  for (int i = 0; i < 3; ++i) {
    const QString wav = Path(QString("s%1.wav").arg(i)), flac = Path(QString("s%1.flac").arg(i)),
                  ref = Path(QString("r%1.flac").arg(i));
    ASSERT_TRUE(Sh(QString("sox -q -n -b 16 -r 44100 -c 2 %1 %2 && flac -s %1 -o %3 && cp %3 %4")
                       .arg(wav, synths[i], flac, ref)));
    ours << flac;
  }
  std::vector<LoudnessScan::TSong> songs = LoudnessScan::Measure(ours, true);
  LoudnessScan::WriteTags(songs);
  ASSERT_TRUE(Sh("loudgain -q -a -k -s e " + Path("r0.flac") + " " + Path("r1.flac") + " " +
                 Path("r2.flac") + " >/dev/null 2>&1"));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(songs[size_t(i)].Error.isEmpty());
    const ReplayGain::TValues mine = ReplayGain::Read(NativePath(ours[i]));
    const ReplayGain::TValues ref = ReplayGain::Read(NativePath(Path(QString("r%1.flac").arg(i))));
    EXPECT_NEAR(mine.TrackGain, ref.TrackGain, 0.1);
    EXPECT_NEAR(mine.AlbumGain, ref.AlbumGain, 0.1);
    // Peaks as fractions, compared in dB.
    EXPECT_NEAR(20 * std::log10(mine.TrackPeak), 20 * std::log10(ref.TrackPeak), 0.1);
    EXPECT_NEAR(20 * std::log10(mine.AlbumPeak), 20 * std::log10(ref.AlbumPeak), 0.1);
  }
}

TEST_F(Loudness, TagsRoundTripInEveryFormatAndTheAudioStaysAsItWas) {
  const QString wav = Path("src.wav");
  ASSERT_TRUE(Sh("sox -q -n -b 16 -r 44100 -c 2 " + wav + " synth 3 sine 440 pinknoise vol 0.3"));
  const struct {
    const char *name, *make; // %1 the WAV, %2 the file
  } formats[] = {
      {"a.mp3", "lame --quiet -b 192 --tt Title %1 %2"},
      {"a.wav", "cp %1 %2"},
      {"a.flac", "flac -s %1 -o %2"},
      {"a.ogg", "ffmpeg -v error -i %1 -c:a libvorbis %2"},
      {"a.opus", "ffmpeg -v error -i %1 -c:a libopus %2"},
      {"a.m4a", "ffmpeg -v error -i %1 -c:a aac %2"},
      {"a.wv", "ffmpeg -v error -i %1 -c:a wavpack %2"},
      {"a.aiff", "sox %1 %2"},
  };
  ReplayGain::TValues v;
  v.TrackGain = -3.21;
  v.TrackPeak = 0.988525;
  v.AlbumGain = -2.5;
  v.AlbumPeak = 0.999;
  for (const auto &f : formats) {
    SCOPED_TRACE(f.name);
    const QString file = Path(f.name);
    ASSERT_TRUE(Sh(QString(f.make).arg(wav, file)));
    const QByteArray before = Decoded(file);
    ASSERT_FALSE(before.isEmpty());
    QString why;
    ASSERT_TRUE(ReplayGain::Write(NativePath(file), v, &why)) << why.toStdString();
    const ReplayGain::TValues back = ReplayGain::Read(NativePath(file));
    // Opus keeps gains only, in 1/256 dB.
    const bool opus = QString(f.name).endsWith(".opus");
    EXPECT_NEAR(back.TrackGain, v.TrackGain, opus ? 1 / 256.0 : 0.005);
    EXPECT_NEAR(back.AlbumGain, v.AlbumGain, opus ? 1 / 256.0 : 0.005);
    if (!opus) {
      EXPECT_NEAR(back.TrackPeak, v.TrackPeak, 1e-6);
      EXPECT_NEAR(back.AlbumPeak, v.AlbumPeak, 1e-6);
    }
    EXPECT_EQ(Decoded(file), before) << "the audio changed";
    // Written again, the fields are replaced, not added beside.
    v.TrackGain = -1.0;
    ASSERT_TRUE(ReplayGain::Write(NativePath(file), v, &why));
    EXPECT_NEAR(ReplayGain::Read(NativePath(file)).TrackGain, -1.0, opus ? 1 / 256.0 : 0.005);
    v.TrackGain = -3.21;
  }
  // The values as the tags hold them, and Opus' R128 in Q7.8 against -23 LUFS.
  EXPECT_EQ(ReplayGain::GainText(-3.214), "-3.21 dB");
  EXPECT_EQ(ReplayGain::PeakText(0.9885251), "0.988525");
  EXPECT_EQ(ReplayGain::R128Q78(-3.21), -2102); // (-3.21 - 5) * 256, rounded
}

TEST_F(Loudness, AReadOnlyOrBrokenFileFailsWithAReasonAndIsLeftAsItWas) {
  const QString ro = Path("ro.wav"), text = Path("text.mp3");
  ASSERT_TRUE(Sh("sox -q -n -b 16 -r 44100 -c 2 " + ro + " synth 1 sine 440"));
  QFile::setPermissions(ro, QFile::ReadOwner | QFile::ReadGroup);
  QFile t(text);
  ASSERT_TRUE(t.open(QIODevice::WriteOnly));
  t.write("not a song at all\n");
  t.close();
  for (const QString &file : {ro, text}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    std::vector<LoudnessScan::TSong> songs = LoudnessScan::Measure({file}, false);
    LoudnessScan::WriteTags(songs);
    EXPECT_FALSE(songs[0].Error.isEmpty()) << file.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("korvane-part"),
              QStringList()) << "a temporary was left";
  }
}

} // namespace

namespace {

// The library's Scan Loudness: each album measured as one, the songs that
// fail named in one box, Cancel before a song leaves it as it was.
TEST_F(Loudness, TheScanJobTagsEachAlbumAsOneAndNamesWhatFailed) {
  TEngineModules modules;
  TScriptedPrompts prompts;
  auto song = [&](const QString &name, const char *vol) {
    const QString wav = Path(name + ".wav"), flac = Path(name + ".flac");
    EXPECT_TRUE(Sh(QString("sox -q -n -b 16 -r 44100 -c 2 %1 synth 3 sine 440 pinknoise vol %2 && "
                           "flac -s %1 -o %3").arg(wav, vol, flac)));
    return flac;
  };
  const QString a1 = song("a1", "0.1"), a2 = song("a2", "0.2"), b1 = song("b1", "0.5"),
                b2 = song("b2", "0.6"), broken = Path("broken.flac");
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("fLaC but nothing after");
  f.close();
  Tools->ScanLoudness({{a1, a2}, {b1, b2, broken}});
  auto values = [](const QString &file) { return ReplayGain::Read(NativePath(file)); };
  EXPECT_DOUBLE_EQ(values(a1).AlbumGain, values(a2).AlbumGain);
  EXPECT_DOUBLE_EQ(values(b1).AlbumGain, values(b2).AlbumGain);
  EXPECT_GT(values(a1).AlbumGain, values(b1).AlbumGain + 3) << "the quieter album gets more gain";
  EXPECT_GT(values(a1).TrackGain, values(a2).TrackGain) << "each song its own track gain";
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_TRUE(prompts.shown[0].text.contains("broken.flac")) << prompts.shown[0].text.toStdString();
  EXPECT_FALSE(frmProgress->isVisible());
}

} // namespace
