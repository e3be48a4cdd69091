// The formats of the general decoder: each plays with exactly its source's
// length, as FFmpeg itself decodes it (bit for bit where lossless), carries
// its tags into the library, and seeks to the sample a straight read reaches.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "AudioFixtures.h"
#include "platform/audio/AudioLib.h"
#include "platform/codec/FfmpegStream.h"
#include "platform/codec/FileKind.h"
#include "platform/tags/SongTags.h"

using namespace AudioLib;

namespace {

using TPcm = std::vector<int16_t>;

TPcm Decoded(const QString &path, qint64 *length = nullptr) {
  const Handle h = StreamCreateFile(path, FlagDecode);
  EXPECT_NE(h, 0u) << path.toStdString() << ": error " << LastError();
  if (length)
    *length = ChannelLengthBytes(h) / 4;
  TPcm pcm, buf(2 * 7001); // no multiple of any codec's frame
  while (ChannelState(h) == StatePlaying) {
    const qint64 n = ChannelReadData(h, buf.data(), qint64(buf.size()) * 2);
    if (n <= 0)
      break;
    pcm.insert(pcm.end(), buf.begin(), buf.begin() + n / 2);
  }
  StreamFree(h);
  return pcm;
}

// The largest difference of two recordings over the first `samples` of both.
int MaxDifference(const TPcm &a, const TPcm &b, size_t from, size_t samples) {
  int most = 0;
  for (size_t i = 0; i < samples && from + i < a.size() && from + i < b.size(); ++i)
    most = std::max(most, std::abs(int(a[from + i]) - int(b[from + i])));
  return most;
}

// How long a file of the table decodes.
enum class TLength {
  Source,    // exactly the source's frames: delay and padding stated and removed
  Via48k,    // the same through Opus's 48 kHz: within the one frame that rounding takes
  EditList,  // as its MP4 edit list states (FFmpeg's AAC encoder states 24 fewer)
  Estimated, // no gapless information: as long as its header says, near the source's
};

struct TFormatCase {
  const char *file;
  QStringList codec; // ffmpeg's output options
  bool lossless;
  TLength length;
};

// PNS off: its noise is random, so it would differ at every read.
const TFormatCase kFormats[] = {
    {"aac.m4a", {"-c:a", "aac", "-b:a", "192k", "-aac_pns", "0"}, false, TLength::EditList},
    {"alac.m4a", {"-c:a", "alac"}, true, TLength::Source},
    {"vorbis.ogg", {"-c:a", "libvorbis", "-q:a", "5"}, false, TLength::Source},
    {"song.opus", {"-c:a", "libopus", "-b:a", "128k"}, false, TLength::Via48k},
    {"song.wv", {"-c:a", "wavpack"}, true, TLength::Source},
    {"song.aiff", {"-write_id3v2", "1"}, true, TLength::Source},
    {"song.wma", {"-c:a", "wmav2", "-b:a", "192k"}, false, TLength::Estimated},
};

// The length an MP4's edit list states, as ffprobe reads it.
qint64 StatedFrames(const QString &path) {
  QProcess p;
  p.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=duration_ts",
                      "-of", "default=nw=1:nk=1", path});
  p.waitForFinished(30000);
  return p.readAllStandardOutput().trimmed().toLongLong();
}

class GeneralFormats : public ::testing::Test {
protected:
  QTemporaryDir dir;
  QString Path(const QString &name) const { return dir.path() + "/" + name; }
  // A source of 2.5 s that is no whole number of any codec's frames.
  const TSine sine{2.5 + 333.0 / 44100};
  const qint64 frames = qint64(std::llround(sine.seconds * 44100));
  void SetUp() override { WriteWav(Path("source.wav"), sine, SF_FORMAT_WAV | SF_FORMAT_PCM_16); }
  bool Encode(const TFormatCase &c, const QStringList &more = {}) {
    return FfmpegEncode(Path("source.wav"), Path(c.file), c.codec + more);
  }
};

TEST_F(GeneralFormats, EachDecodesToItsSourcesLengthAsFfmpegDoes) {
  const TPcm source = Decoded(Path("source.wav"));
  for (const TFormatCase &c : kFormats) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(Encode(c)) << "ffmpeg (Debian package ffmpeg)";
    qint64 length = 0;
    const TPcm pcm = Decoded(Path(c.file), &length);
    EXPECT_EQ(qint64(pcm.size()) / 2, length) << "as long as it says";
    switch (c.length) {
    case TLength::Source:
      EXPECT_EQ(length, frames) << "encoder delay and padding removed";
      break;
    case TLength::Via48k:
      EXPECT_NEAR(length, frames, 1);
      break;
    case TLength::EditList:
      EXPECT_EQ(length, StatedFrames(Path(c.file)));
      break;
    case TLength::Estimated:
      EXPECT_NEAR(length, frames, 4410);
      break;
    }
    if (c.lossless) {
      EXPECT_TRUE(pcm == source) << "bit for bit";
      continue;
    }
    // FFmpeg's own decode: the same samples from where it starts, which is
    // the song's first (it drops the delay at the start, not the padding).
    const TPcm reference = FfmpegDecoded(Path(c.file));
    EXPECT_LE(MaxDifference(pcm, reference, 0, pcm.size()), 1);
    if (c.length != TLength::Estimated)
      EXPECT_GE(reference.size(), pcm.size()) << "it cuts the padding that FFmpeg plays";
    EXPECT_GT(MaxDifference(pcm, TPcm(pcm.size()), 0, pcm.size()), 8000) << "it is the sine, not silence";
  }
}

// The first sample a seek reads is the one a straight read reaches there:
// a sample early or late would differ by hundreds at this sine's slope, the
// lossy codecs' own noise by a step or two.
TEST_F(GeneralFormats, ASeekLandsOnTheSampleAStraightReadReaches) {
  const qint64 at[] = {1, 44100 + 7, frames - 1000, 2000, frames / 2 + 555, 12345};
  for (const TFormatCase &c : kFormats) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(Encode(c));
    const TPcm whole = Decoded(Path(c.file));
    const Handle h = StreamCreateFile(Path(c.file), FlagDecode);
    ASSERT_NE(h, 0u);
    TPcm got(2 * 3000);
    for (const qint64 frame : at) {
      SCOPED_TRACE(frame);
      ASSERT_TRUE(ChannelSetPosition(h, frame * 4));
      const qint64 n = ChannelReadData(h, got.data(), qint64(got.size()) * 2) / 4;
      ASSERT_EQ(n, std::min<qint64>(3000, qint64(whole.size()) / 2 - frame));
      const TPcm there(whole.begin() + frame * 2, whole.begin() + (frame + n) * 2);
      EXPECT_LE(MaxDifference(got, there, 0, size_t(n) * 2), c.lossless ? 0 : 4);
    }
    StreamFree(h);
  }
}

TEST_F(GeneralFormats, EachCarriesItsTagsIntoTheLibrary) {
  const QStringList tags{"-metadata", "title=Fir Song", "-metadata", "artist=Glasshouse",
                         "-metadata", "album=Caf\u00e9 Rooms", "-metadata", "track=7"};
  for (const TFormatCase &c : kFormats) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(Encode(c, tags));
    const SongTags::TSongFile song = SongTags::ReadFile(QFile::encodeName(Path(c.file)));
    EXPECT_EQ(song.Error, SongTags::TError::None);
    EXPECT_EQ(song.Tags, (SongTags::TTags{"Fir Song", "Glasshouse", "Caf\u00e9 Rooms", 7}));
  }
}

} // namespace

namespace {

// A literal's bytes, NULs included.
template <size_t N> QByteArray Bytes(const char (&s)[N]) { return QByteArray(s, N - 1); }

// What a file's first bytes make of it, whatever its name: each kind of the
// general decoder, behind an ID3v2 tag where taggers put one, and the near
// misses that stay with the MP3 reader.
TEST(FileKindSniff, EachContainerIsToldByItsFirstBytes) {
  using K = FileKind::THeadFormat;
  const QByteArray id3 = Bytes("ID3\x03\0\0\0\0\0\x05") + QByteArray(5, '\0');
  const struct {
    const char *name;
    QByteArray head;
    K kind;
  } cases[] = {
      {"mp4", Bytes("\0\0\0\x20" "ftypM4A "), K::Mp4},
      {"ogg", Bytes("OggS\0\x02\0\0\0\0\0\0"), K::Ogg},
      {"wavpack", Bytes("wvpkxxxxxxxx"), K::WavPack},
      {"ape", Bytes("MAC \x96\x0f\0\0\0\0\0\0"), K::Ape},
      {"musepack sv8", Bytes("MPCKxxxxxxxx"), K::Musepack},
      {"musepack sv7", Bytes("MP+\x07xxxxxxxx"), K::Musepack},
      {"aiff", Bytes("FORM\0\0\0\0AIFF"), K::Aiff},
      {"aifc", Bytes("FORM\0\0\0\0AIFC"), K::Aiff},
      {"asf", QByteArray::fromHex("3026b2758e66cf11a6d900aa"), K::Asf},
      {"adts", QByteArray::fromHex("fff15080" "2e7ffc") + "xxxxx", K::Aac},
      {"matroska", QByteArray::fromHex("1a45dfa3a3428681") + "xxxx", K::Video},
      {"avi", Bytes("RIFF\0\0\0\0AVI "), K::Video},
      {"wav", Bytes("RIFF\0\0\0\0WAVE"), K::Wav},
      {"flac", Bytes("fLaCxxxxxxxx"), K::Flac},
      {"mpeg layer III", QByteArray::fromHex("fffb9064") + "xxxxxxxx", K::Mp3},
      {"form of another kind", Bytes("FORM\0\0\0\0ILBM"), K::Mp3},
      {"text", Bytes("just some words"), K::Mp3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileKind::Sniff(c.head, {}), c.kind);
    const QByteArray tagged = id3 + c.head;
    // Taggers prefix only streams without a container of their own.
    const bool prefixed = c.kind == K::Flac || c.kind == K::WavPack || c.kind == K::Ape ||
                          c.kind == K::Musepack || c.kind == K::Aac;
    EXPECT_EQ(FileKind::Sniff(tagged.left(12), tagged.mid(int(FileKind::Id3v2TagBytes(tagged)), 12)),
              prefixed ? c.kind : K::Mp3);
  }
}

} // namespace

namespace {

// Files a player plays though they are no plain song: a video's sound, and
// an Ogg chain of two streams, played through both and seekable in either.
TEST_F(GeneralFormats, AVideosSoundAndAnOggChainPlay) {
  const TPcm source = Decoded(Path("source.wav"));
  ASSERT_TRUE(FfmpegEncode(Path("source.wav"), Path("video.mp4"),
                           {"-f", "lavfi", "-i", "testsrc=duration=3:size=64x48:rate=10", "-map", "1:v",
                            "-map", "0:a", "-c:v", "mpeg4", "-c:a", "alac", "-shortest"}));
  EXPECT_TRUE(Decoded(Path("video.mp4")) == source);

  ASSERT_TRUE(FfmpegEncode(Path("source.wav"), Path("one.ogg"), {"-c:a", "libvorbis", "-t", "1"}));
  ASSERT_TRUE(FfmpegEncode(Path("source.wav"), Path("two.ogg"), {"-c:a", "libvorbis"}));
  WriteBytes(Path("chain.ogg"), ReadBytes(Path("one.ogg")) + ReadBytes(Path("two.ogg")));
  qint64 length = 0;
  const TPcm chain = Decoded(Path("chain.ogg"), &length);
  EXPECT_EQ(length, 44100 + frames);
  EXPECT_EQ(qint64(chain.size()) / 2, length);
  TPcm both = Decoded(Path("one.ogg"));
  const TPcm two = Decoded(Path("two.ogg"));
  both.insert(both.end(), two.begin(), two.end());
  // Within a block of the join FFmpeg's decoder overlaps the two streams'
  // edges, which each file on its own trims.
  EXPECT_LE(MaxDifference(chain, both, 0, 2 * 43000), 1) << "the one";
  EXPECT_LE(MaxDifference(chain, both, 2 * 47000, both.size()), 1) << "then the other";
  const Handle h = StreamCreateFile(Path("chain.ogg"), FlagDecode);
  TPcm got(2 * 1000);
  ASSERT_TRUE(ChannelSetPosition(h, (44100 + 5000) * 4)) << "a seek into the second stream";
  ASSERT_EQ(ChannelReadData(h, got.data(), 4000), 4000);
  EXPECT_LE(MaxDifference(got, TPcm(chain.begin() + (44100 + 5000) * 2, chain.end()), 0, got.size()), 1);
  StreamFree(h);

}

// A file cut short after its header stated its length: read to where its
// audio ends, a seek beyond that finds nothing to decode. It reads nothing,
// as often as asked, and seeking back still plays.
TEST_F(GeneralFormats, ASeekPastWhereACutFileEndsReadsNothing) {
  ASSERT_TRUE(FfmpegEncode(Path("source.wav"), Path("whole.aiff"), {}));
  const QByteArray whole = ReadBytes(Path("whole.aiff"));
  WriteBytes(Path("cut.aiff"), whole.left(whole.size() / 2));
  const auto s = TFfmpegStream::Open(QFile::encodeName(Path("cut.aiff")).toStdString());
  ASSERT_TRUE(s);
  TPcm buf(2 * 4096);
  while (s->Read(buf.data(), 4096) > 0) {
  }
  for (int again = 0; again < 2; ++again) {
    ASSERT_TRUE(s->Seek(s->LengthFrames() * 3 / 4));
    EXPECT_EQ(s->Read(buf.data(), 4096), 0);
  }
  ASSERT_TRUE(s->Seek(0));
  EXPECT_EQ(s->Read(buf.data(), 4096), 4096);
}

} // namespace

namespace {

// A mono song plays on both sides at its full level, as a mono WAV does, and
// a 48 kHz one at the output's 44.1 kHz for its own length.
TEST_F(GeneralFormats, MonoAndOtherRatesBecomeTheOutputsStereo) {
  TSine mono{1.0};
  mono.channels = 1;
  WriteWav(Path("mono.wav"), mono, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  ASSERT_TRUE(FfmpegEncode(Path("mono.wav"), Path("mono.m4a"), {"-c:a", "alac"}));
  EXPECT_TRUE(Decoded(Path("mono.m4a")) == Decoded(Path("mono.wav")));

  TSine at48{1.0};
  at48.rate = 48000;
  WriteWav(Path("48k.wav"), at48, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  ASSERT_TRUE(FfmpegEncode(Path("48k.wav"), Path("48k.wv"), {"-c:a", "wavpack"}));
  const TPcm ours = Decoded(Path("48k.wv")), reference = Decoded(Path("48k.wav"));
  EXPECT_EQ(ours.size(), size_t(2 * 44100));
  // libsoxr resamples the WAV, libswresample the WavPack: the same sine, near enough.
  EXPECT_LE(MaxDifference(ours, reference, 2 * 100, ours.size() - 2 * 200), 64);
}

} // namespace
