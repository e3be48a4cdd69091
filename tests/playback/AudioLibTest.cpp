// The audio library layer: what every file turns into, and how a channel
// behaves on the silent device.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <SDL.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "AudioFixtures.h"
#include "TestHelpers.h"
#include "platform/audio/AudioLib.h"
#include "platform/audio/AudioLibRecorder.h"
#include "platform/base/NativePath.h"
#include "platform/codec/AudioDecoder.h"

using namespace AudioLib;

namespace {

struct TDecoded {
  Handle handle = 0;
  int error = 0;
  qint64 length = -1;
  std::vector<int16_t> pcm;
  int peakLeft = 0, peakRight = 0;
  int crossingsLeft = 0; // sign changes of the left channel
};

TDecoded Decode(const QString &path) {
  TDecoded d;
  d.handle = StreamCreateFile(path, FlagDecode);
  d.error = LastError();
  if (!d.handle)
    return d;
  d.length = ChannelLengthBytes(d.handle);
  std::vector<int16_t> block(10000); // not a multiple of any decoder's frame
  while (ChannelState(d.handle) == StatePlaying) {
    const qint64 n = ChannelReadData(d.handle, block.data(), qint64(block.size()) * 2);
    if (n <= 0)
      break;
    d.pcm.insert(d.pcm.end(), block.begin(), block.begin() + n / 2);
  }
  EXPECT_EQ(ChannelReadData(d.handle, block.data(), 4000), 0) << "reads after the end give nothing";
  for (size_t i = 0; i + 1 < d.pcm.size(); i += 2) {
    d.peakLeft = std::max(d.peakLeft, std::abs(int(d.pcm[i])));
    d.peakRight = std::max(d.peakRight, std::abs(int(d.pcm[i + 1])));
    if (i >= 2 && (d.pcm[i] >= 0) != (d.pcm[i - 2] >= 0))
      ++d.crossingsLeft;
  }
  StreamFree(d.handle);
  return d;
}

class AudioLibFiles : public ::testing::Test {
protected:
  QTemporaryDir dir;
  QString Path(const QString &name) { return dir.path() + "/" + name; }
};

TEST_F(AudioLibFiles, EveryFormatBecomes16BitStereo44100) {
  struct Case {
    const char *name;
    TSine sine;
    int format; // 0: MP3
    bool exact; // the samples come through unchanged
    int kbps = 128;
    bool freeFormat = false;
  } cases[] = {
      {"cd.wav", {1.0, 44100, 2}, SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
      {"hd.wav", {1.0, 48000, 2}, SF_FORMAT_WAV | SF_FORMAT_PCM_24, false},
      {"mono-low.wav", {1.0, 22050, 1, 0.5, 0.5}, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, false},
      {"float.wav", {1.0, 44100, 2}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, false},
      {"extensible.wav", {1.0, 96000, 2}, SF_FORMAT_WAVEX | SF_FORMAT_PCM_32, false},
      {"song.mp3", {1.0, 44100, 2}, 0, false},
      {"low.mp3", {1.0, 32000, 2}, 0, false},
      {"mpeg2.mp3", {1.0, 16000, 2}, 0, false},
      {"mpeg25.mp3", {1.0, 11025, 2}, 0, false},
      {"free-format.mp3", {1.0, 44100, 2}, 0, false, 200, true},
      {"free-format-mpeg2.mp3", {1.0, 22050, 2}, 0, false, 72, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(c.name);
    if (c.format)
      WriteWav(path, c.sine, c.format);
    else if (!WriteMp3(path, c.sine, c.kbps, c.freeFormat))
      continue; // no LAME library to make the file
    const TDecoded d = Decode(path);
    ASSERT_NE(d.handle, 0u) << "error " << d.error;
    const qint64 frames = qint64(std::llround(c.sine.seconds * 44100));
    EXPECT_NEAR(double(d.length), double(frames * 4), c.format ? 8 : 4 * 1152);
    EXPECT_EQ(qint64(d.pcm.size()) * 2, d.length) << "delivers exactly its length";
    const int fullLeft = int(32768 * c.sine.ampLeft);
    const int fullRight = int(32768 * (c.sine.channels == 1 ? c.sine.ampLeft : c.sine.ampRight));
    EXPECT_NEAR(d.peakLeft, fullLeft, fullLeft * 0.06);
    EXPECT_NEAR(d.peakRight, fullRight, fullRight * 0.06) << "left and right kept apart";
    // 441 Hz: two sign changes a period, whatever the file's rate was.
    EXPECT_NEAR(d.crossingsLeft, 2 * 441 * c.sine.seconds, 6);
    if (c.exact) {
      SF_INFO info{};
      SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
      std::vector<int16_t> ref(size_t(info.frames) * 2);
      sf_readf_short(f, ref.data(), info.frames);
      sf_close(f);
      EXPECT_TRUE(ref == d.pcm);
    }
  }
}

TEST_F(AudioLibFiles, BrokenFilesAreErrorsNotCrashes) {
  TSine sine;
  WriteWav(Path("good.wav"), sine, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const QByteArray wav = ReadBytes(Path("good.wav"));
  QByteArray noise(200000, 0);
  quint32 x = 12345;
  for (char &b : noise)
    b = char((x = x * 1103515245 + 12345) >> 24);
  QByteArray badFormat = wav;
  badFormat[20] = char(0x77); // an unknown sample format tag
  // The same header claiming another rate or channel count.
  auto withRate = [&](quint32 rate) {
    QByteArray b = wav;
    for (int i = 0; i < 4; ++i)
      b[24 + i] = char(rate >> (8 * i));
    return b;
  };
  auto withChannels = [&](quint16 channels) {
    QByteArray b = wav;
    b[22] = char(channels & 0xFF);
    b[23] = char(channels >> 8);
    return b;
  };
  // Two bytes of MPEG sync, then anything: the start of a frame header by chance.
  QByteArray syncNoise = noise;
  for (int i = 0; i + 1 < syncNoise.size(); i += 16) {
    syncNoise[i] = char(0xFF);
    syncNoise[i + 1] = char(0xF0 | (syncNoise[i + 1] & 0x0F));
  }
  // Opaque grey pixels read as MPEG 2.5 layer II headers a row apart.
  const QByteArray greyPixels = QByteArray::fromHex("ffe4e4e4").repeated(30000);
  // An unrolled loop of machine code: a layer I header and a body with no
  // forbidden bit allocation, again and again.
  QByteArray block = QByteArray::fromHex("ffff4889c64889ea31c9e8000000004885db75caebd7");
  block.append(192 - block.size(), char(0x12));
  struct Case {
    const char *name;
    QByteArray bytes; // null: no file at all
    int error;        // 0: opens, with `frames` frames
    qint64 frames;
  };
  std::vector<Case> cases = {
      {"missing.wav", QByteArray(), ErrFileOpen, 0},
      {"empty.mp3", QByteArray(""), ErrFileForm, 0},
      {"text.mp3", "just some words, not audio\n", ErrFileForm, 0},
      {"noise.mp3", noise, ErrFileForm, 0},
      {"sync-noise.mp3", syncNoise, ErrFileForm, 0},
      {"grey-image.mp3", greyPixels, ErrFileForm, 0},
      {"repeated-code.mp3", block.repeated(100), ErrFileForm, 0},
      {"program.mp3", ReadBytes("/bin/ls"), ErrFileForm, 0},
      {"header-only.wav", wav.left(30), ErrFileForm, 0},
      {"unknown-format.wav", badFormat, ErrFileForm, 0},
      {"rate-2hz.wav", withRate(2), ErrFileForm, 0},
      {"rate-999hz.wav", withRate(999), ErrFileForm, 0},
      {"rate-800khz.wav", withRate(800000), ErrFileForm, 0},
      {"rate-4ghz.wav", withRate(0xFFFFFFFFu), ErrFileForm, 0},
      {"rate-1khz.wav", withRate(1000), 0, 44100 * 441 / 10},
      {"channels-0.wav", withChannels(0), ErrFileForm, 0},
      {"channels-1000.wav", withChannels(1000), ErrFileForm, 0},
      {"truncated.wav", wav.left(44 + 40000), 0, 10000},
  };
  const QByteArray font = ReadBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!font.isEmpty())
    cases.push_back({"font.mp3", font, ErrFileForm, 0});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.isNull())
      WriteBytes(Path(c.name), c.bytes);
    const TDecoded d = Decode(Path(c.name));
    EXPECT_EQ(d.error, c.error);
    EXPECT_EQ(d.handle != 0, c.error == 0);
    if (!c.error) {
      EXPECT_EQ(d.length, c.frames * 4);
    }
  }
  EXPECT_EQ(StreamCreateFile(dir.path(), FlagDecode), 0u) << "a folder";
  EXPECT_EQ(LastError(), ErrFileOpen);
  // A named pipe with no writer would block the open for good.
  ASSERT_EQ(mkfifo(QFile::encodeName(Path("pipe.mp3")).constData(), 0600), 0);
  EXPECT_EQ(StreamCreateFile(Path("pipe.mp3"), FlagDecode), 0u) << "not a regular file";
  EXPECT_EQ(LastError(), ErrFileOpen);
  // A failed open hands out 0, and every call on 0 is a handle error.
  EXPECT_FALSE(ChannelPlay(0, false));
  EXPECT_EQ(LastError(), ErrHandle);
  EXPECT_EQ(ChannelState(0), StateStopped);
  EXPECT_EQ(ChannelLevel(0), 0xFFFFFFFFu);
  EXPECT_EQ(ChannelLengthBytes(0), -1);

  if (WriteMp3(Path("whole.mp3"), {2.0})) {
    const QByteArray mp3 = ReadBytes(Path("whole.mp3"));
    WriteBytes(Path("cut.mp3"), mp3.left(mp3.size() / 2));
    const TDecoded d = Decode(Path("cut.mp3"));
    ASSERT_NE(d.handle, 0u) << "the first half of a song still plays";
    EXPECT_NEAR(double(d.length), 44100 * 4.0, 2 * 1152 * 4) << "with its true length";

    QByteArray hole = mp3;
    for (int i = mp3.size() / 4; i < mp3.size() / 2; ++i)
      hole[i] = noise[i];
    WriteBytes(Path("hole.mp3"), hole);
    const TDecoded h = Decode(Path("hole.mp3"));
    ASSERT_NE(h.handle, 0u);
    EXPECT_GT(h.pcm.size() * 2, size_t(44100 * 4 * 1.4)) << "plays on past a damaged stretch";
  }
}

// Real MPEG audio is found past tags, junk and a damaged start, and keeps its
// length.
TEST_F(AudioLibFiles, MpegAudioIsFoundPastTagsJunkAndDamage) {
  const TSine sine{2.0};
  QByteArray mp3;
  if (WriteMp3(Path("song.mp3"), sine))
    mp3 = ReadBytes(Path("song.mp3"));
  QByteArray junk(1000, 0);
  quint32 x = 777;
  for (int i = 0; i < junk.size(); ++i)
    junk[i] = char(i % 50 == 0 ? 0xFF : (x = x * 1103515245 + 12345) >> 24);
  // An ID3v2.4 tag: a title, a picture that is mostly noise, then padding.
  auto syncsafe = [](int n) {
    QByteArray b(4, 0);
    for (int i = 3; i >= 0; --i, n >>= 7)
      b[i] = char(n & 0x7F);
    return b;
  };
  const QByteArray title = QByteArray(1, 3) + "A title";
  const QByteArray picture = QByteArray("\x03image/jpeg\0\x03\0", 15) + junk.repeated(300);
  const QByteArray frames = "TIT2" + syncsafe(title.size()) + QByteArray(2, 0) + title + "APIC" +
                            syncsafe(picture.size()) + QByteArray(2, 0) + picture;
  const QByteArray body = frames + QByteArray(20000, 0);
  const QByteArray tag = "ID3" + QByteArray::fromHex("040000") + syncsafe(body.size()) + body;
  QByteArray damaged = mp3;
  for (int i = 0; i < 600 && i < damaged.size(); ++i)
    damaged[i] = junk[i];
  // Silent frames made by hand, 48 kHz at 128 kbit/s: 2.4 s of each layer.
  auto silent = [](const char *header, int bytes, int count) {
    QByteArray frame = QByteArray::fromHex(header);
    frame.append(bytes - frame.size(), char(0));
    return frame.repeated(count);
  };
  const qint64 song = qint64(sine.seconds * 44100);
  struct Case {
    const char *name;
    QByteArray bytes;
    bool fromSong; // made from the LAME library's song
    qint64 frames;   // at 44100 Hz
    qint64 slack;
  } cases[] = {
      {"tagged.mp3", tag + mp3, true, song, 1152},
      {"junk-first.mp3", junk + mp3, true, song, 1152},
      {"damaged-start.mp3", damaged, true, song, 3 * 1152},
      {"tagged-junk-first.mp3", tag + junk + mp3, true, song, 1152},
      {"layer2.mp2", silent("fffd8400", 384, 100), false, 105840, 1152},
      {"layer1.mp1", silent("ffff4400", 128, 300), false, 105840, 1152},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fromSong && mp3.isEmpty())
      continue; // no LAME library to make the song
    WriteBytes(Path(c.name), c.bytes);
    const TDecoded d = Decode(Path(c.name));
    ASSERT_NE(d.handle, 0u) << "error " << d.error;
    EXPECT_NEAR(double(d.length), double(c.frames * 4), double(c.slack * 4));
    EXPECT_EQ(qint64(d.pcm.size()) * 2, d.length);
  }
}

// A Xing or Info header counting more frames than its file can hold is
// damaged: the song opens as one without that header, and at once (mpg123
// would spend time on every counted frame while it resamples).
TEST_F(AudioLibFiles, AFrameCountTheFileCannotHoldIsNotBelieved) {
  if (!WriteMp3(Path("song.mp3"), {0.5, 48000}))
    GTEST_SKIP() << "no LAME library to make the song";
  const QByteArray mp3 = ReadBytes(Path("song.mp3"));
  const qsizetype info = mp3.indexOf("Info");
  ASSERT_TRUE(info > 0 && info < 384 && (mp3[info + 7] & 1)) << "the first frame counts the frames";
  QByteArray counted = mp3;
  counted.replace(info + 8, 4, "\xFF\xFF\xFF\xF0");
  QByteArray without = mp3;
  without.replace(info, 4, QByteArray(4, 0));
  // Two frames of 384 bytes, then a gap: the first frames that follow each
  // other long enough to prove the song come after the header.
  auto gapped = [](const QByteArray &b) { return b.left(768) + QByteArray(100, 0) + b.mid(768); };
  const struct {
    const char *name;
    QByteArray counted, without;
  } cases[] = {
      {"in the song's first frame", counted, without},
      {"in a frame before the song's proof", gapped(counted), gapped(without)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path("counted.mp3"), c.counted);
    WriteBytes(Path("without.mp3"), c.without);
    const TDecoded d = Decode(Path("counted.mp3")), w = Decode(Path("without.mp3"));
    ASSERT_NE(d.handle, 0u) << "error " << d.error;
    EXPECT_EQ(d.length, w.length);
    EXPECT_TRUE(d.pcm == w.pcm);
  }
}

// A seek lands on the very sample a straight read reaches there, before and
// after the parts of the file read so far and backwards, whether the MP3's
// length came from its header or from a scan. The names hold a byte that is
// no part of UTF-8, as names from old archives do: each file is opened by its
// exact bytes.
TEST_F(AudioLibFiles, ASeekLandsOnTheSampleAStraightReadReaches) {
  const TSine sine{8.0};
  WriteWav(Path("cd.wav"), sine, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  WriteWav(Path("cd.flac"), sine, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  const bool lame = WriteMp3(Path("counted.mp3"), sine, 320);
  if (lame) {
    QByteArray mp3 = ReadBytes(Path("counted.mp3"));
    const qsizetype info = mp3.indexOf("Info");
    ASSERT_TRUE(info > 0 && info < 1044) << "the first frame counts the frames";
    WriteBytes(Path("scanned.mp3"), mp3.replace(info, 4, QByteArray(4, 0)));
  }
  const qint64 frames = qint64(sine.seconds * 44100);
  const qint64 at[] = {1, 3 * 44100 + 7, frames - 1000, 2000, 6 * 44100 + 555, 44100 * 5 / 2};
  for (const char *name : {"cd.wav", "cd.flac", "counted.mp3", "scanned.mp3"}) {
    SCOPED_TRACE(name);
    if (QByteArray(name).endsWith(".mp3") && !lame)
      continue;
    const QByteArray odd = QFile::encodeName(dir.path()) + "/odd\xff " + name;
    ASSERT_EQ(::rename(QFile::encodeName(Path(name)).constData(), odd.constData()), 0);
    const TDecoded whole = Decode(PathFromNative(odd));
    ASSERT_NE(whole.handle, 0u) << "error " << whole.error;
    ASSERT_EQ(qint64(whole.pcm.size()) * 2, whole.length);
    const Handle h = StreamCreateFile(PathFromNative(odd), FlagDecode);
    ASSERT_NE(h, 0u);
    std::vector<int16_t> got(2 * 3000);
    for (const qint64 frame : at) {
      SCOPED_TRACE(frame);
      ASSERT_TRUE(ChannelSetPosition(h, frame * 4));
      const qint64 n = ChannelReadData(h, got.data(), qint64(got.size()) * 2) / 4;
      ASSERT_EQ(n, std::min<qint64>(3000, whole.length / 4 - frame));
      EXPECT_TRUE(std::equal(got.begin(), got.begin() + n * 2, whole.pcm.begin() + frame * 2));
    }
    StreamFree(h);
  }
}

void NoLog(void *, int, SDL_LogPriority, const char *) {}

// Device 1 through SDL's disk driver, which plays into a file at the real rate:
// the samples that reach the sound system, at the output gain.
TEST_F(AudioLibFiles, TheSoundOutputGetsTheSongsSamplesAtTheOutputGain) {
  const QByteArray oldDriver = qgetenv("SDL_AUDIODRIVER");
  qputenv("SDL_AUDIODRIVER", "disk");
  qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(Path("heard.raw")));
  SDL_LogSetOutputFunction(NoLog, nullptr); // the disk driver announces itself
  WriteWav(Path("a.wav"), {0.3}, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  ASSERT_TRUE(InitOutput(1, OutputRate));
  ASSERT_TRUE(SetVolume(50));
  const Handle h = StreamCreateFile(Path("a.wav"), FlagPlayback);
  ASSERT_TRUE(ChannelPlay(h, false));
  EXPECT_TRUE(WaitFor(2000, [&] { return ChannelState(h) == StateStopped; }));
  FreeOutput();
  SetVolume(100);
  qputenv("SDL_AUDIODRIVER", oldDriver);

  const QByteArray heard = ReadBytes(Path("heard.raw"));
  const auto *out = reinterpret_cast<const int16_t *>(heard.constData());
  const qsizetype n = heard.size() / 2;
  qsizetype first = 0;
  while (first < n && out[first] == 0)
    ++first; // the device ran silent until the song started
  const TDecoded song = Decode(Path("a.wav"));
  ASSERT_GE(n - first, qsizetype(song.pcm.size()) - 2);
  size_t same = 0;
  for (size_t i = 2; i < song.pcm.size(); ++i) // the song starts with a zero
    same += out[first + qsizetype(i) - 2] == song.pcm[i] * 50 / 100;
  EXPECT_EQ(same, song.pcm.size() - 2) << "every sample, at half gain";
}

// Playback runs on the silent device here: a clock at the real rate.
class AudioLibChannel : public AudioLibFiles {
protected:
  void SetUp() override {
    ASSERT_TRUE(InitOutput(0, OutputRate));
    WriteWav(Path("a.wav"), {2.0}, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  }
  void TearDown() override { FreeOutput(); }
};

TEST_F(AudioLibChannel, PlaysAtTheRealRatePausesSeeksAndEnds) {
  EXPECT_FALSE(InitOutput(0, OutputRate));
  EXPECT_EQ(LastError(), ErrAlready);
  const Handle h = StreamCreateFile(Path("a.wav"), FlagPlayback);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(ChannelState(h), StateStopped) << "a new stream waits for play";
  EXPECT_EQ(ChannelLevel(h), 0u);
  EXPECT_DOUBLE_EQ(ChannelBytesToSeconds(h, 176400 * 3 / 2), 1.5);

  ASSERT_TRUE(ChannelPlay(h, false));
  EXPECT_EQ(ChannelState(h), StatePlaying);
  WaitFor(400);
  const double played = ChannelBytesToSeconds(h, ChannelPositionBytes(h));
  EXPECT_NEAR(played, 0.4, 0.1);
  const quint32 level = ChannelLevel(h);
  EXPECT_NEAR(double(level & 0xFFFF), 16384, 600);
  EXPECT_NEAR(double(level >> 16), 8192, 300);

  ASSERT_TRUE(ChannelPause(h));
  const qint64 at = ChannelPositionBytes(h);
  WaitFor(200);
  EXPECT_EQ(ChannelPositionBytes(h), at) << "paused";
  EXPECT_EQ(ChannelState(h), StatePaused);
  EXPECT_FALSE(ChannelPause(h)) << "only a playing channel pauses";

  EXPECT_FALSE(ChannelSetPosition(h, -4));
  EXPECT_FALSE(ChannelSetPosition(h, ChannelLengthBytes(h)));
  EXPECT_EQ(ChannelPositionBytes(h), at) << "a refused position changes nothing";
  ASSERT_TRUE(ChannelSetPosition(h, ChannelLengthBytes(h) - 176400 / 5));
  ASSERT_TRUE(ChannelPlay(h, false)) << "continues where it stands";
  EXPECT_TRUE(WaitFor(1000, [&] { return ChannelState(h) == StateStopped; }))
      << "the last 0.2 s run out";
  EXPECT_EQ(ChannelPositionBytes(h), ChannelLengthBytes(h));

  ASSERT_TRUE(ChannelPlay(h, true)) << "restart rewinds";
  WaitFor(50);
  EXPECT_LT(ChannelPositionBytes(h), 176400 / 5);
  EXPECT_TRUE(ChannelStop(h));
  StreamFree(h);
  EXPECT_EQ(ChannelState(h), StateStopped);
  EXPECT_EQ(LastError(), ErrHandle);
}

// The silent clock renders late, when nobody asks; a change must still take
// effect at the moment it is made, as on a sound card. No call looks at the
// streams between the moments below, so only the change itself can bring
// the clock up to date. Bounds come from the clock read around each call.
TEST_F(AudioLibChannel, AChangeTakesEffectAtTheMomentItIsMade) {
  const double slack = 0.015; // the clock's own steps and a call's duration
  QElapsedTimer clock;
  const Handle a = StreamCreateFile(Path("a.wav"), FlagPlayback);
  const Handle b = StreamCreateFile(Path("a.wav"), FlagPlayback);
  ASSERT_TRUE(ChannelPlay(a, false));
  clock.start();
  QThread::msleep(300);

  // b starts now: the time a played before it is not b's.
  const double bBefore = clock.nsecsElapsed() / 1e9;
  ASSERT_TRUE(ChannelPlay(b, false));
  const double bAfter = clock.nsecsElapsed() / 1e9;
  QThread::msleep(150);

  // a pauses now: what it played until then counts, and nothing after.
  const double before = clock.nsecsElapsed() / 1e9;
  ASSERT_TRUE(ChannelPause(a));
  const double after = clock.nsecsElapsed() / 1e9;
  const double aAt = ChannelBytesToSeconds(a, ChannelPositionBytes(a));
  EXPECT_GE(aAt, before - slack);
  EXPECT_LE(aAt, after + slack);
  const double bAt = ChannelBytesToSeconds(b, ChannelPositionBytes(b));
  const double now = clock.nsecsElapsed() / 1e9;
  EXPECT_GE(bAt, before - bAfter - slack) << "b played from its own start";
  EXPECT_LE(bAt, now - bBefore + slack);

  QThread::msleep(100);
  EXPECT_DOUBLE_EQ(ChannelBytesToSeconds(a, ChannelPositionBytes(a)), aAt) << "paused";
  StreamFree(a);
  StreamFree(b);
}

TEST_F(AudioLibChannel, DecodeStreamsAreReadNotPlayedAndVolumeIsBounded) {
  const Handle d = StreamCreateFile(Path("a.wav"), FlagDecode);
  EXPECT_FALSE(ChannelPlay(d, false));
  EXPECT_EQ(LastError(), ErrDecode);
  EXPECT_EQ(ChannelState(d), StatePlaying) << "has data to read";
  std::vector<char> buf(4000);
  ASSERT_TRUE(ChannelSetPosition(d, ChannelLengthBytes(d) - 1000));
  EXPECT_EQ(ChannelReadData(d, buf.data(), 4000), 1000);
  EXPECT_EQ(ChannelState(d), StateStopped);
  StreamFree(d);

  const Handle p = StreamCreateFile(Path("a.wav"), FlagPlayback);
  EXPECT_EQ(ChannelReadData(p, buf.data(), 4000), -1) << "a playback stream is not read";
  StreamFree(p);

  EXPECT_TRUE(SetVolume(0));
  EXPECT_EQ(GetVolume(), 0);
  EXPECT_FALSE(SetVolume(101));
  EXPECT_FALSE(SetVolume(-1));
  EXPECT_EQ(GetVolume(), 0);
  EXPECT_TRUE(SetVolume(100));
}

// What the output reports, gathered from its thread.
struct TEvents {
  std::mutex m;
  std::vector<std::tuple<Event, Handle, Handle>> list;
  TEvents() {
    SetEventHandler([this](Event e, Handle from, Handle to) {
      std::lock_guard<std::mutex> lk(m);
      list.emplace_back(e, from, to);
    });
  }
  ~TEvents() { SetEventHandler({}); }
  size_t Count() {
    std::lock_guard<std::mutex> lk(m);
    return list.size();
  }
};

// A decoder whose data run past the length it states, as a file whose header
// undercounts it may: quiet frames until `frames`, then the end.
class TLongerThanStated : public TDecoder {
public:
  TLongerThanStated(qint64 stated, qint64 frames) : stated_(stated), frames_(frames) {}
  qint64 LengthFrames() const override { return stated_; }
  qint64 Read(int16_t *out, qint64 frames) override {
    const qint64 n = qMin(frames, frames_ - pos_);
    std::fill_n(out, n * 2, int16_t(0));
    pos_ += n;
    return n;
  }
  bool Seek(qint64 frame) override {
    pos_ = frame;
    return true;
  }

private:
  qint64 stated_, frames_, pos_ = 0;
};

// Past its stated length a song goes on playing until its data end, and then
// it ends as any other: the clock neither stops early nor waits for good.
TEST_F(AudioLibChannel, ASongLongerThanItsLengthPlaysToItsEnd) {
  TEvents events;
  const Handle h =
      StreamCreateDecoder(std::make_unique<TLongerThanStated>(OutputRate / 10, OutputRate / 2),
                          FlagPlayback);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(ChannelPlay(h, false));
  ASSERT_TRUE(WaitFor(3000, [&] { return events.Count() == 1; })) << "the end is reported";
  EXPECT_EQ(ChannelState(h), StateStopped);
  EXPECT_EQ(ChannelPositionBytes(h), qint64(OutputRate / 2) * 4) << "every frame played";
  StreamFree(h);
}

TEST_F(AudioLibChannel, ASuccessorTakesOverOnlyWhileItIsThere) {
  WriteWav(Path("short.wav"), {0.2}, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  using TReports = std::vector<std::tuple<Event, Handle, Handle>>;
  struct Case {
    const char *name;
    std::function<void(Handle a, Handle b)> between; // after the link, before the end
    std::function<TReports(Handle a, Handle b)> reports;
  } cases[] = {
      {"linked", [](Handle, Handle) {},
       [](Handle a, Handle b) { return TReports{{EventJoined, a, b}, {EventEnded, b, 0}}; }},
      {"the successor freed", [](Handle, Handle b) { StreamFree(b); },
       [](Handle a, Handle) { return TReports{{EventEnded, a, 0}}; }},
      {"the link removed", [](Handle a, Handle) { ChannelSetNext(a, 0); },
       [](Handle a, Handle) { return TReports{{EventEnded, a, 0}}; }},
      {"the successor already playing", [](Handle, Handle b) { ChannelPlay(b, false); },
       [](Handle a, Handle b) { return TReports{{EventEnded, a, 0}, {EventEnded, b, 0}}; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TEvents events;
    const Handle a = StreamCreateFile(Path("short.wav"), FlagPlayback);
    const Handle b = StreamCreateFile(Path("short.wav"), FlagPlayback);
    ASSERT_TRUE(ChannelSetNext(a, b));
    c.between(a, b);
    ASSERT_TRUE(ChannelPlay(a, false));
    TReports expect = c.reports(a, b);
    ASSERT_TRUE(WaitFor(3000, [&] { return events.Count() >= expect.size(); }));
    EXPECT_EQ(ChannelState(a), StateStopped);
    EXPECT_EQ(ChannelState(b), StateStopped);
    std::lock_guard<std::mutex> lk(events.m);
    std::sort(events.list.begin(), events.list.end()); // two that play together end together
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(events.list, expect);
    StreamFree(a);
    StreamFree(b);
  }

  const Handle a = StreamCreateFile(Path("short.wav"), FlagPlayback);
  const Handle d = StreamCreateFile(Path("short.wav"), FlagDecode);
  EXPECT_FALSE(ChannelSetNext(a, d)) << "a decode stream plays nowhere";
  EXPECT_FALSE(ChannelSetNext(a, a));
  EXPECT_FALSE(ChannelSetNext(a, 12345)) << "no such stream";
  EXPECT_EQ(LastError(), ErrHandle);
  StreamFree(a);
  StreamFree(d);
}

// The program may end by a signal (Ctrl-C in its terminal, a logout) with no
// chance to close the recording: its header must already count what it holds.
TEST(AudioRecording, TheFileIsAWholeWavAfterEveryWrite) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/played.wav";
  std::unique_ptr<TWavRecorder> rec = TWavRecorder::Create(path.toStdString());
  ASSERT_TRUE(rec);
  std::vector<int32_t> block(2 * 1000);
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = int32_t(i % 2 ? -40000 : i); // the right channel clips
  qint64 written = 0;
  for (const int frames : {1000, 333}) {
    rec->Write(block.data(), frames);
    written += frames;
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    std::vector<int16_t> back(size_t(info.frames) * 2);
    EXPECT_EQ(sf_readf_short(f, back.data(), info.frames), info.frames);
    sf_close(f);
    ASSERT_EQ(info.frames, written) << "while the recorder is open";
    // What readers less forgiving than libsndfile go by: the header's sizes.
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    ASSERT_EQ(bytes.size(), 44 + written * 4);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(36 + written * 4)) << "RIFF size";
    EXPECT_EQ(bytes.mid(36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(written * 4)) << "data size";
    EXPECT_EQ(back[1], -32768) << "clipped";
    EXPECT_EQ(back[size_t(written - frames) * 2 + 2], 2) << "each write follows the one before";
  }
}

// A recording asked for that cannot be written is said once, and the output
// plays all the same; a FIFO or a device at the name is never opened to wait.
TEST(AudioRecording, AFileThatCannotBeWrittenIsSaidAndPlayingGoesOn) {
  QTemporaryDir dir;
  const QByteArray fifo = QFile::encodeName(dir.path() + "/fifo.wav");
  ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
  struct Case {
    QByteArray path;
    const char *why;
  } cases[] = {
      {QFile::encodeName(dir.path() + "/no such folder/played.wav"), "cannot be written"},
      {fifo, "cannot be written (is a FIFO"},
      {"/dev/null", "cannot be written (is a device)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path.constData());
    qputenv("KORVANE_AUDIO_RECORD", c.path);
    testing::internal::CaptureStderr();
    const bool opened = InitOutput(0, OutputRate);
    const std::string said = testing::internal::GetCapturedStderr();
    qunsetenv("KORVANE_AUDIO_RECORD");
    EXPECT_TRUE(opened);
    FreeOutput();
    EXPECT_NE(said.find("KORVANE_AUDIO_RECORD: " + c.path.toStdString() + " " + c.why), std::string::npos)
        << said;
  }
}

} // namespace

namespace {

// A disk that fills while recording (here a file size limit): said once, and
// nothing more is tried.
TEST(AudioRecording, AWriteThatFailsIsSaidOnceAndTheRecordingStops) {
  QTemporaryDir dir;
  const std::string path = QFile::encodeName(dir.path() + "/played.wav").toStdString();
  std::unique_ptr<TWavRecorder> r = TWavRecorder::Create(path);
  ASSERT_TRUE(r);
  std::vector<int32_t> mix(2 * 4096, 1000);
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  const rlimit small{64 * 1024, was.rlim_max};
  void (*oldSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 64; ++i)
    r->Write(mix.data(), 4096);
  const std::string said = testing::internal::GetCapturedStderr();
  setrlimit(RLIMIT_FSIZE, &was);
  std::signal(SIGXFSZ, oldSignal);
  const std::string line = path + " could not be written further";
  const size_t at = said.find(line);
  EXPECT_NE(at, std::string::npos) << said;
  EXPECT_EQ(said.find(line, at + 1), std::string::npos) << said;
}

} // namespace
