// The WAV writer: the header it writes, the sizes it patches, and the files
// it refuses to write.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ConvertFixture.h"
#include "audio/WavWriter.h"
#include "audio/WriteJob.h"

using namespace AudioLib;

namespace {

struct WavWriter : ::testing::Test {
  QTemporaryDir dir;
  QString Path(const QString &name) const { return dir.path() + "/" + name; }
  QString Source(double seconds, int sfFormat = SF_FORMAT_WAV | SF_FORMAT_PCM_16, int rate = 44100,
                 int channels = 2) {
    TSine s;
    s.seconds = seconds;
    s.rate = rate;
    s.channels = channels;
    WriteWav(Path("source.wav"), s, sfFormat);
    return Path("source.wav");
  }
  // Copies a source through the writer; stopAfter blocks, or all of them.
  TCopyResult Copy(const QString &source, const QString &dest, int stopAfter = -1) {
    const TStreamOwner stream{StreamCreateFile(source, FlagDecode)};
    EXPECT_NE(stream.h, 0u);
    TWavWriter wav;
    int blocks = 0;
    return WriteStream(stream.h, wav, dest, source, [&](qint64 delivered) {
               EXPECT_LE(delivered, TWavWriter::Block * 4);
               return ++blocks != stopAfter;
             })
        .result;
  }
};

TEST_F(WavWriter, HeaderAndSizesFollowTheData) {
  const QByteArray header("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0"
                          "\x04\0\x10\0data\0\0\0\0",
                          44);
  EXPECT_EQ(Copy(Source(0), Path("empty.wav")), TCopyResult::Completed);
  EXPECT_EQ(ReadBytes(Path("empty.wav")), header) << "an exhausted stream: the header alone";

  // 0.3 s: seven blocks, the last one short.
  EXPECT_EQ(Copy(Source(0.3), Path("full.wav")), TCopyResult::Completed);
  const QByteArray out = ReadBytes(Path("full.wav")), in = ReadBytes(Path("source.wav"));
  EXPECT_EQ(WavSizes(Path("full.wav")), Matching(44 + 52920));
  EXPECT_EQ(out.mid(44), in.mid(44)) << "16-bit stereo 44.1 kHz data pass unchanged";
  EXPECT_EQ(out.left(4) + out.mid(8, 32), header.left(4) + header.mid(8, 32));
}

TEST_F(WavWriter, OtherFormatsAreWrittenAsTheStreamDeliversThem) {
  // 8-bit mono 48 kHz comes out of the stream as 16-bit stereo 44.1 kHz, which
  // is what the header says.
  EXPECT_EQ(Copy(Source(0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 48000, 1), Path("out.wav")),
            TCopyResult::Completed);
  EXPECT_EQ(WavSizes(Path("out.wav")), Matching(44 + 22050 * 4));
  const qint64 frames = DecodedFrames("sox", Path("out.wav"));
  if (frames >= 0) {
    EXPECT_EQ(frames, 22050);
  }
}

TEST_F(WavWriter, AFileStoppedEarlyIsAValidShorterWav) {
  EXPECT_EQ(Copy(Source(1.0), Path("cut.wav"), 2), TCopyResult::Stopped);
  EXPECT_EQ(WavSizes(Path("cut.wav")), Matching(44 + 2 * 40960));
  const qint64 frames = DecodedFrames("sox", Path("cut.wav"));
  if (frames >= 0) {
    EXPECT_EQ(frames, 2 * 40960 / 4);
  }
}

TEST_F(WavWriter, AFullDiskIsAFailureNotACompletedFile) {
  EXPECT_EQ(Copy(Source(0.5), "/dev/full"), TCopyResult::Failed);
}

TEST_F(WavWriter, NeverCreatesItsOwnSourceOrAFileInAMissingFolder) {
  const QString source = Source(0.2);
  const QByteArray before = ReadBytes(source);
  ASSERT_TRUE(QFile::link(source, Path("link.wav")));
  TWavWriter wav;
  EXPECT_EQ(wav.Open(source, source, {}, 0), TWriteError::DestinationFile);
  EXPECT_EQ(wav.Open(Path("link.wav"), source, {}, 0), TWriteError::DestinationFile)
      << "the same file by another name";
  EXPECT_EQ(wav.Open(Path("missing/out.wav"), source, {}, 0), TWriteError::DestinationFile);
  EXPECT_NE(wav.Finish(), TWriteError::None);
  EXPECT_EQ(ReadBytes(source), before);
  EXPECT_EQ(wav.Open(Path("other.wav"), source, {}, 0), TWriteError::None) << "another file is fine";
}

// An allocation that fails in a write job fails that job by its own name.
TEST_F(WavWriter, AnAllocationThatFailsIsNotEnoughMemory) {
  struct TGreedy : TWavWriter {
    TWriteError Write(const double *, qint64) override { throw std::bad_alloc(); }
  } greedy;
  const TStreamOwner stream{StreamCreateFile(Source(0.3), FlagDecode)};
  const TCopyOutcome out = WriteStream(stream.h, greedy, Path("greedy.wav"), QString(), [](qint64) { return true; });
  EXPECT_EQ(out.result, TCopyResult::Failed);
  EXPECT_EQ(out.error, TWriteError::NotEnoughMemory);
  EXPECT_EQ(ErrorName(out.error), "Not Enough Memory");
}

} // namespace
