// Songs of the queue that follow each other without a gap: what the output
// plays, recorded through KORVANE_AUDIO_RECORD, against the parts it was cut
// from, sample by sample.
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <mpg123.h>
#include <optional>

#include "AudioFixtures.h"
#include "RefAudio.h"
#include "TestHelpers.h"
#include "app/Main.h"
#include "audio/AudioWriter.h"
#include "audio/Sndtools.h"
#include "platform/base/NativePath.h"
#include "platform/tags/ReplayGainTags.h"
#include "settings/Regdata.h"
#include "settings/ReplayGainSettings.h"

namespace {

using TPcm = std::vector<int16_t>; // interleaved stereo

// Two tones of unrelated pitch per channel: the signal never repeats within a
// test, so a sample lost or added at a join shifts everything after it.
TPcm Music(qint64 frames, int rate, qint64 from = 0) {
  TPcm pcm(size_t(frames) * 2);
  for (qint64 i = 0; i < frames; ++i) {
    const double t = double(from + i) / rate;
    pcm[size_t(i * 2)] = int16_t(std::lrint(9000 * std::sin(2 * M_PI * 441.0 * t) +
                                            5000 * std::sin(2 * M_PI * 317.3 * t)));
    pcm[size_t(i * 2 + 1)] = int16_t(std::lrint(7000 * std::sin(2 * M_PI * 523.1 * t) +
                                                4000 * std::sin(2 * M_PI * 97.7 * t)));
  }
  return pcm;
}

TPcm Slice(const TPcm &pcm, qint64 fromFrame, qint64 frames) {
  return TPcm(pcm.begin() + fromFrame * 2, pcm.begin() + (fromFrame + frames) * 2);
}

void Append(TPcm &to, const TPcm &more) { to.insert(to.end(), more.begin(), more.end()); }

TPcm ReadWav(const QString &path) { return ReadPcm16(QFile::encodeName(path).toStdString()); }

// A file as libmpg123 decodes it on its own in gapless mode.
TPcm Mpg123Gapless(const QString &path) {
  int err = MPG123_OK;
  mpg123_handle *h = mpg123_new(nullptr, &err);
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  mpg123_format_none(h);
  mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  TPcm pcm;
  if (mpg123_open(h, QFile::encodeName(path).constData()) == MPG123_OK) {
    unsigned char buf[16384];
    for (;;) {
      size_t done = 0;
      const int rc = mpg123_read(h, buf, sizeof buf, &done);
      const auto *s = reinterpret_cast<const int16_t *>(buf);
      pcm.insert(pcm.end(), s, s + done / 2);
      if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)
        break;
    }
  }
  mpg123_delete(h);
  return pcm;
}

// A file as the audio layer decodes it on its own.
TPcm LayerDecoded(const QString &path) {
  const AudioLib::Handle h = AudioLib::StreamCreateFile(path, AudioLib::FlagDecode);
  TPcm pcm, buf(8192);
  while (AudioLib::ChannelState(h) == AudioLib::StatePlaying) {
    const qint64 n = AudioLib::ChannelReadData(h, buf.data(), qint64(buf.size()) * 2);
    if (n <= 0)
      break;
    pcm.insert(pcm.end(), buf.begin(), buf.begin() + n / 2);
  }
  AudioLib::StreamFree(h);
  return pcm;
}

// The first frame where two recordings differ, or -1.
qint64 FirstDifference(const TPcm &a, const TPcm &b) {
  for (size_t i = 0; i < qMin(a.size(), b.size()); ++i)
    if (a[i] != b[i])
      return qint64(i / 2);
  return a.size() == b.size() ? -1 : qint64(qMin(a.size(), b.size()) / 2);
}

// Sets the recording's name before the modules open the output.
struct TRecordTo {
  explicit TRecordTo(const QString &path) { qputenv("KORVANE_AUDIO_RECORD", QFile::encodeName(path)); }
  ~TRecordTo() { qunsetenv("KORVANE_AUDIO_RECORD"); }
};

class JoinTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  QString recording = dir.path() + "/played.wav";
  TRecordTo record{recording};
  TSilentAudio silent;
  TScriptedPrompts prompts;
  std::optional<TTestModules> modules{std::in_place};

  QString Path(const QString &name) const { return dir.path() + "/" + name; }

  struct TPlayed {
    QStringList reports; // what the engine reported, with the queue's selection
    TPcm pcm;            // what the output played
  };
  // Queues the entries, plays the queue until the last entry has ended or an
  // error halted it, closes the output and reads the recording.
  TPlayed PlayQueue(const std::vector<std::pair<QString, QString>> &entries) {
    TPlayed played;
    bool done = false;
    auto selected = [] {
      const auto sel = frmMain->QueList->selectedItems();
      return sel.isEmpty() ? -1 : frmMain->QueList->indexOfTopLevelItem(sel.first());
    };
    auto add = [&](const QString &what) { played.reports << what + "@" + QString::number(selected()); };
    QObject::connect(Tools, &TTools::SongStarted, frmMain,
                     [&](const QString &, const QString &c) { add("start " + c); });
    QObject::connect(Tools, &TTools::SongJoined, frmMain,
                     [&](const QString &, const QString &c) { add("join " + c); });
    QObject::connect(Tools, &TTools::SongEnded, frmMain, [&] {
      add("end");
      if (selected() == frmMain->QueList->topLevelItemCount() - 1) {
        frmMain->SetQueueOn(false); // no start over at the top
        done = true;
      }
    });
    for (const auto &[caption, path] : entries)
      frmMain->AppendToQueue(caption, path);
    EXPECT_TRUE(WaitFor(20000, [&] { return done || !prompts.shown.empty(); }))
        << played.reports.join(", ").toStdString();
    modules.reset(); // the output closes and the recording is complete
    played.pcm = ReadWav(recording);
    return played;
  }
};

// Frame counts that are no multiple of an MP3 frame (1152) nor of the
// output's blocks.
constexpr qint64 kCuts[] = {20011, 17389, 23003};

TEST_F(JoinTest, WavPartsOfOneRecordingPlayAsTheRecording) {
  const qint64 total = kCuts[0] + kCuts[1] + kCuts[2];
  const TPcm source = Music(total, 44100);
  std::vector<std::pair<QString, QString>> entries;
  qint64 at = 0;
  for (int i = 0; i < 3; ++i) {
    const QString name = QString("part%1.wav").arg(i + 1);
    WriteWavPcm(Path(name), Slice(source, at, kCuts[i]));
    entries.push_back({name, Path(name)});
    at += kCuts[i];
  }
  frmMain->TrackVolume->setValue(60); // the recording is taken before the volume
  const TPlayed played = PlayQueue(entries);
  EXPECT_EQ(played.reports, (QStringList{"start part1.wav@0", "join part2.wav@1",
                                         "join part3.wav@2", "end@2"}));
  EXPECT_EQ(played.pcm.size(), source.size());
  EXPECT_EQ(FirstDifference(played.pcm, source), -1) << "nothing lost or added at the joins";
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(JoinTest, Mp3PartsWithTheEncodersTagPlayAsTheyDecodeWithoutGaps) {
  const qint64 total = kCuts[0] + kCuts[1] + kCuts[2];
  const TPcm source = Music(total, 44100);
  std::vector<std::pair<QString, QString>> entries;
  TPcm expected;
  qint64 at = 0;
  for (int i = 0; i < 3; ++i) {
    const QString name = QString("part%1.mp3").arg(i + 1);
    if (!WriteMp3Pcm(Path(name), Slice(source, at, kCuts[i])))
      GTEST_SKIP() << "no LAME library (Debian package libmp3lame0)";
    const TPcm decoded = Mpg123Gapless(Path(name));
    EXPECT_EQ(qint64(decoded.size() / 2), kCuts[i]) << name.toStdString() << ": delay and padding trimmed";
    Append(expected, decoded);
    entries.push_back({name, Path(name)});
    at += kCuts[i];
  }
  const TPlayed played = PlayQueue(entries);
  EXPECT_EQ(played.reports, (QStringList{"start part1.mp3@0", "join part2.mp3@1",
                                         "join part3.mp3@2", "end@2"}));
  EXPECT_EQ(played.pcm.size(), source.size()) << "as long as the recording they were cut from";
  EXPECT_EQ(FirstDifference(played.pcm, expected), -1);
}

TEST_F(JoinTest, AJoinIntoAnotherSampleRateIsResampledWithoutAGap) {
  const TPcm a = Music(kCuts[0], 44100), c = Music(kCuts[2], 44100, kCuts[0]);
  WriteWavPcm(Path("a.wav"), a);
  WriteWavPcm(Path("b48.wav"), Music(19999, 48000), 48000);
  WriteWavPcm(Path("c.wav"), c);
  TPcm expected = a;
  Append(expected, LayerDecoded(Path("b48.wav")));
  Append(expected, c);
  ASSERT_GT(expected.size(), a.size() + c.size() + 2 * 18000);
  const TPlayed played =
      PlayQueue({{"a", Path("a.wav")}, {"b48", Path("b48.wav")}, {"c", Path("c.wav")}});
  EXPECT_EQ(played.reports, (QStringList{"start a@0", "join b48@1", "join c@2", "end@2"}));
  EXPECT_EQ(FirstDifference(played.pcm, expected), -1);
}

// A next entry that cannot be joined leaves the queue to do at the end what it
// does without joins: pass over an entry it cannot play, with no box.
TEST_F(JoinTest, ANextEntryThatCannotBeOpenedIsLeftToTheQueue) {
  const TPcm a = Music(kCuts[0], 44100), b = Music(kCuts[1], 44100, kCuts[0]);
  WriteWavPcm(Path("a.wav"), a);
  WriteWavPcm(Path("b.wav"), b);
  QFile bad(Path("bad.mp3"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a song");
  bad.close();
  for (const QString &next : {Path("gone.wav"), Path("bad.mp3")}) {
    SCOPED_TRACE(next.toStdString());
    if (!modules)
      modules.emplace();
    prompts.shown.clear();
    const TPlayed played = PlayQueue({{"a", Path("a.wav")}, {"next", next}, {"b", Path("b.wav")}});
    EXPECT_EQ(played.reports, (QStringList{"start a@0", "end@0", "start b@2", "end@2"}));
    EXPECT_TRUE(prompts.shown.empty());
    TPcm expected = a;
    Append(expected, b);
    EXPECT_EQ(FirstDifference(played.pcm, expected), -1) << "what played, played whole";
  }
}

// Parts of one recording in the general decoder's formats: each part
// decodes to its exact length (Opus's through 48 kHz within a frame), and
// the queue plays them as they decode, one after the other without a gap.
// AAC and Opus parts are our own writers', the others ffmpeg's.
TEST_F(JoinTest, PartsInEveryGaplessFormatPlayWithoutGaps) {
  const qint64 total = kCuts[0] + kCuts[1] + kCuts[2];
  const TPcm source = Music(total, 44100);
  const struct {
    const char *ext;
    std::optional<TOutputFormat> writer; // else ffmpeg with these options
    QStringList codec;
    qint64 slack; // frames a part may decode longer
  } cases[] = {
      {"m4a", TOutputFormat::M4a, {}, 0},
      {"opus", TOutputFormat::Opus, {}, 1},
      {"ogg", {}, {"-c:a", "libvorbis"}, 0},
      {"alac.m4a", {}, {"-c:a", "alac"}, 0},
      {"wv", {}, {"-c:a", "wavpack"}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ext);
    if (!modules)
      modules.emplace();
    std::vector<std::pair<QString, QString>> entries;
    TPcm expected;
    qint64 at = 0;
    for (int i = 0; i < 3; ++i) {
      const QString name = QString("part%1.%2").arg(i + 1).arg(c.ext);
      const TPcm part = Slice(source, at, kCuts[i]);
      if (c.writer) {
        const std::unique_ptr<TAudioWriter> w = MakeWriter(*c.writer, {});
        ASSERT_EQ(WriteCdPcm(*w, Path(name), part), TWriteError::None);
      } else {
        WriteWavPcm(Path("part.wav"), part);
        ASSERT_TRUE(FfmpegEncode(Path("part.wav"), Path(name), c.codec));
      }
      const TPcm decoded = LayerDecoded(Path(name));
      EXPECT_NEAR(qint64(decoded.size() / 2), kCuts[i], c.slack) << name.toStdString();
      Append(expected, decoded);
      entries.push_back({name, Path(name)});
      at += kCuts[i];
    }
    const TPlayed played = PlayQueue(entries);
    EXPECT_EQ(played.reports.size(), 4) << played.reports.join(", ").toStdString();
    EXPECT_EQ(played.pcm.size(), expected.size());
    EXPECT_EQ(FirstDifference(played.pcm, expected), -1) << "nothing lost or added at the joins";
  }
}

} // namespace

namespace {

// The highest sample, and how many samples sit at full scale.
std::pair<int, qint64> PeakAndClipped(const TPcm &pcm) {
  int peak = 0;
  qint64 clipped = 0;
  for (int16_t s : pcm) {
    peak = qMax(peak, qAbs(int(s)));
    clipped += qAbs(int(s)) >= 32767;
  }
  return {peak, clipped};
}

TEST_F(JoinTest, ReplayGainPlaysATaggedSongAtItsGainAndHoldsAHotSongBelowFullScale) {
  TSine quiet;
  quiet.seconds = 1.5;
  quiet.ampLeft = quiet.ampRight = 0.25;
  WriteWav(Path("quiet.wav"), quiet, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  TSine hot = quiet;
  hot.ampLeft = hot.ampRight = 0.9;
  WriteWav(Path("hot.wav"), hot, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  QString why;
  ReplayGain::TValues gain;
  gain.TrackGain = -6.0;
  gain.TrackPeak = 0.25;
  ASSERT_TRUE(ReplayGain::Write(NativePath(Path("quiet.wav")), gain, &why)) << why.toStdString();
  gain.TrackGain = +6.0;
  gain.TrackPeak = 0.9;
  ASSERT_TRUE(ReplayGain::Write(NativePath(Path("hot.wav")), gain, &why)) << why.toStdString();

  // Each play with its settings, in modules of its own.
  auto play = [&](const QString &song, TReplayGainMode mode, bool noClip) {
    if (!modules)
      modules.emplace();
    TReplayGainSettings s;
    s.Mode = mode;
    s.PreventClipping = noClip;
    s.Save(*Reg);
    return PlayQueue({{"song", Path(song)}}).pcm;
  };
  const auto [offPeak, offClipped] = PeakAndClipped(play("quiet.wav", TReplayGainMode::Off, true));
  const auto [trackPeak, trackClipped] =
      PeakAndClipped(play("quiet.wav", TReplayGainMode::Track, true));
  ASSERT_GT(offPeak, 0);
  EXPECT_NEAR(20 * std::log10(double(trackPeak) / offPeak), -6.0, 0.1) << "the track's gain";
  EXPECT_EQ(offClipped + trackClipped, 0);

  // +6 dB asked, the peak of 0.9 allows 1/0.9: the sine comes out scaled by
  // that and no more, its crests at full scale and its shape whole.
  const TPcm source = ReadWav(Path("hot.wav"));
  const TPcm held = play("hot.wav", TReplayGainMode::Track, true);
  ASSERT_GE(held.size(), source.size());
  int worst = 0;
  for (size_t i = 0; i < source.size(); ++i)
    worst = qMax(worst, qAbs(int(held[i]) - int(std::lround(source[i] / 0.9))));
  EXPECT_LE(worst, 1) << "the hot song is clipped or not turned up as far as its peak allows";
  EXPECT_GE(PeakAndClipped(held).first, 32700);
  const auto [freePeak, freeClipped] = PeakAndClipped(play("hot.wav", TReplayGainMode::Track, false));
  EXPECT_GT(freeClipped, 10000) << "without the guard +6 dB clips a hot song";
}

} // namespace
