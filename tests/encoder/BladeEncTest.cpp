// The run-time MP3 encoder binding: loading, the configuration as the frame
// headers show it, the chunk sizing, the tag frame and streams on many threads.
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "Mp3Frames.h"
#include "platform/codec/BladeEnc.h"
#include "platform/codec/Mpg123Stream.h"

namespace {
using namespace BladeEnc;

TConfig Config(uint16_t kbps, bool crc = false, bool original = false, bool priv = false,
               bool copyright = false) {
  return TConfig{KindMp3, 44100, 0, kbps, priv, crc, copyright, original};
}

// frames of a 441 Hz stereo sine, 16-bit interleaved.
std::vector<int16_t> Sine(int frames) {
  std::vector<int16_t> pcm(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const double v = std::sin(2 * M_PI * 441.0 * i / 44100);
    pcm[size_t(i) * 2] = int16_t(std::lrint(v * 16000));
    pcm[size_t(i) * 2 + 1] = int16_t(std::lrint(v * 8000));
  }
  return pcm;
}

struct TEncoded {
  QByteArray mp3;
  std::vector<uint32_t> chunkBytes; // PCM bytes handed over per call
};

// Encodes as a converter job does: full chunks of the stream's size, the last
// one cut to the source, then the flush and the tag frame over the first bytes.
TEncoded Encode(const TConfig &cfg, const std::vector<int16_t> &pcm) {
  TEncoded r;
  uint32_t chunk = 0, bufSize = 0;
  Stream s = 0;
  if (beInitStream(&cfg, &chunk, &bufSize, &s) != ErrOk) {
    ADD_FAILURE() << "beInitStream";
    return r;
  }
  std::vector<uint8_t> out(bufSize);
  uint32_t n = 0;
  const uint32_t total = uint32_t(pcm.size() * 2);
  for (uint32_t done = 0; done < total;) {
    const uint32_t bytes = std::min(chunk * 2, total - done);
    EXPECT_EQ(beEncodeChunk(s, bytes / 2, pcm.data() + done / 2, out.data(), &n), ErrOk);
    r.mp3.append(reinterpret_cast<const char *>(out.data()), n);
    r.chunkBytes.push_back(bytes);
    done += bytes;
  }
  EXPECT_EQ(beDeinitStream(s, out.data(), &n), ErrOk);
  r.mp3.append(reinterpret_cast<const char *>(out.data()), n);
  uint8_t tag[4096];
  EXPECT_EQ(beInfoTag(s, tag, sizeof tag, &n), ErrOk);
  EXPECT_GT(n, 0u);
  if (n <= uint32_t(r.mp3.size()))
    r.mp3.replace(0, int(n), QByteArray(reinterpret_cast<const char *>(tag), n));
  EXPECT_EQ(beCloseStream(s), ErrOk);
  return r;
}

qint64 DecodedFrames(const QByteArray &mp3) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.mp3");
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(mp3) != mp3.size())
    return -1;
  f.close();
  auto dec = TMpg123Stream::Open(path.toStdString());
  if (!dec)
    return -1;
  std::vector<int16_t> buf(8192);
  qint64 total = 0;
  for (qint64 got; (got = dec->Read(buf.data(), 4096)) > 0;)
    total += got;
  return total;
}

class BladeEncTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(Load()) << "libmp3lame0 is needed for these tests"; }
  void TearDown() override { Unload(); }
};
} // namespace

TEST(BladeEncLoad, MissingLibraryOrEntryPointIsNotLoaded) {
  // A library that exists but holds none of the encoder's functions fails too.
  for (const char *name : {"/nonexistent/libmp3lame.so.0", "libm.so.6"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Load(name));
    EXPECT_FALSE(Loaded());
    const TConfig cfg = Config(128);
    uint32_t chunk = 0, size = 0;
    Stream s = 99;
    EXPECT_NE(beInitStream(&cfg, &chunk, &size, &s), ErrOk);
    EXPECT_EQ(s, 0u);
    EXPECT_TRUE(beVersion().isEmpty());
  }
  qputenv("KORVANE_MP3_ENCODER", "/nonexistent/libmp3lame.so.0");
  EXPECT_FALSE(Load());
  qunsetenv("KORVANE_MP3_ENCODER");
  EXPECT_TRUE(Load());
  EXPECT_FALSE(beVersion().isEmpty());
  Unload();
  EXPECT_FALSE(Loaded());
}

TEST_F(BladeEncTest, FrameHeadersCarryTheConfiguration) {
  struct Case {
    uint16_t kbps;
    bool crc, original, priv, copyright;
  } cases[] = {
      {64, false, false, false, false},  {128, false, false, false, false},
      {160, true, false, false, false},
      {192, false, true, false, false},  {224, false, false, true, false},
      {256, true, true, true, false},    {320, false, false, false, true},
  };
  const std::vector<int16_t> pcm = Sine(44100 / 2);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kbps);
    const QByteArray mp3 = Encode(Config(c.kbps, c.crc, c.original, c.priv, c.copyright), pcm).mp3;
    const std::vector<TMp3Frame> frames = Mp3Frames(mp3);
    ASSERT_GT(frames.size(), 10u);
    const TMp3Frame &last = frames.back();
    EXPECT_EQ(last.offset + last.bytes, mp3.size()) << "nothing but frames";
    EXPECT_TRUE(frames.front().infoTag);
    for (const TMp3Frame &f : frames) {
      SCOPED_TRACE(f.offset);
      EXPECT_EQ(f.kbps, c.kbps);
      EXPECT_EQ(f.rateHz, 44100);
      EXPECT_EQ(f.mode, 0);
      EXPECT_EQ(f.crc, c.crc);
      EXPECT_EQ(f.original, c.original);
      EXPECT_EQ(f.privateBit, c.priv);
      EXPECT_EQ(f.copyright, c.copyright);
    }
  }
}

TEST_F(BladeEncTest, ChunkSizingAndExactLengthAfterDecoding) {
  const TConfig cfg = Config(256, true, true, true);
  uint32_t chunk = 0, size = 0;
  Stream s = 0;
  ASSERT_EQ(beInitStream(&cfg, &chunk, &size, &s), ErrOk);
  EXPECT_NE(s, 0u);
  EXPECT_EQ(chunk, 2304u);
  EXPECT_EQ(size, 1152u * 5 / 4 + 7200);
  beCloseStream(s);

  // A 10000-byte source goes in as two full chunks and the 784 bytes left.
  const TEncoded small = Encode(cfg, Sine(2500));
  EXPECT_EQ(small.chunkBytes, (std::vector<uint32_t>{4608, 4608, 784}));
  EXPECT_EQ(DecodedFrames(small.mp3), 2500);
  // Without the tag frame decoders add the encoder's delay and padding.
  for (const int frames : {4410, 44100 + 123})
    EXPECT_EQ(DecodedFrames(Encode(cfg, Sine(frames)).mp3), frames) << frames;
}

TEST_F(BladeEncTest, RefusedConfigurationsAndCallsOutOfOrder) {
  struct Case {
    const char *what;
    TConfig cfg;
  } refused[] = {
      {"bit rate", Config(250)},
      {"kind", TConfig{1, 44100, 0, 128, 0, 0, 0, 0}},
      {"rate", TConfig{KindMp3, 22050, 0, 128, 0, 0, 0, 0}},
      {"mode", TConfig{KindMp3, 44100, 4, 128, 0, 0, 0, 0}},
  };
  uint32_t chunk = 0, size = 0, n = 0;
  for (const Case &c : refused) {
    Stream s = 99;
    EXPECT_NE(beInitStream(&c.cfg, &chunk, &size, &s), ErrOk) << c.what;
    EXPECT_EQ(s, 0u) << c.what;
  }

  const TConfig cfg = Config(128);
  Stream s = 0;
  ASSERT_EQ(beInitStream(&cfg, &chunk, &size, &s), ErrOk);
  std::vector<int16_t> pcm = Sine(int(chunk)); // twice a chunk's samples
  std::vector<uint8_t> out(size);
  uint8_t tag[4096];
  EXPECT_NE(beEncodeChunk(s, chunk + 2, pcm.data(), out.data(), &n), ErrOk) << "over a chunk";
  EXPECT_NE(beEncodeChunk(s, 3, pcm.data(), out.data(), &n), ErrOk) << "half a frame";
  EXPECT_NE(beEncodeChunk(s + 1, 2, pcm.data(), out.data(), &n), ErrOk) << "unknown stream";
  EXPECT_NE(beInfoTag(s, tag, sizeof tag, &n), ErrOk) << "tag before the flush";
  EXPECT_EQ(beEncodeChunk(s, chunk, pcm.data(), out.data(), &n), ErrOk);
  EXPECT_EQ(beDeinitStream(s, out.data(), &n), ErrOk);
  EXPECT_NE(beEncodeChunk(s, 2, pcm.data(), out.data(), &n), ErrOk) << "data after the flush";
  EXPECT_EQ(beInfoTag(s, tag, 10, &n), ErrBufferTooSmall);
  EXPECT_EQ(beCloseStream(s), ErrOk);
  EXPECT_NE(beCloseStream(s), ErrOk) << "closed twice";
}

TEST_F(BladeEncTest, StreamsOnManyThreadsMatchALoneStream) {
  const std::vector<int16_t> pcm = Sine(44100);
  const QByteArray alone = Encode(Config(192, true), pcm).mp3;
  std::vector<QByteArray> results(6);
  std::vector<std::thread> threads;
  for (QByteArray &r : results)
    threads.emplace_back([&] { r = Encode(Config(192, true), pcm).mp3; });
  for (std::thread &t : threads)
    t.join();
  for (const QByteArray &r : results)
    EXPECT_EQ(r, alone);
}
