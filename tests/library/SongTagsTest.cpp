// Reading a song file's kind and tags: each tag version and encoding, the
// tags in WAVs, files without tags, and damaged or oversized tags.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TagFixtures.h"
#include "platform/tags/SongTags.h"

using namespace TagFixture;
using SongTags::TFormat;

namespace {

struct TTagCase {
  const char *name;
  QByteArray bytes;
  TFormat format;
  QString title, artist, album;
  int track;
  // None for a song, NotASong where no format is known.
  SongTags::TError error = format == TFormat::None ? SongTags::TError::NotASong : SongTags::TError::None;
};

void PrintTo(const TTagCase &c, std::ostream *os) { *os << c.name; }

const QString kCjk = QString::fromUtf8("\xE6\x98\x9F\xE3\x81\xAE\xE6\xAD\x8C"); // three CJK characters
const QString kCafe = QString::fromUtf8("Caf\xC3\xA9 Lumi\xC3\xA8re");

std::vector<TTagCase> Cases() {
  const QByteArray v1 = Id3v1("Old Title", "Old Artist", "Old Album", 7);
  return {
      {"id3v22_latin1",
       Id3v2(2, Frame(2, "TT2", Text(Latin1, kCafe)) + Frame(2, "TP1", Text(Latin1, "Copper Lanterns")) +
                    Frame(2, "TAL", Text(Latin1, "First")) + Frame(2, "TRK", Text(Latin1, "3/12"))) +
           Mp3Audio(),
       TFormat::Mp3, kCafe, "Copper Lanterns", "First", 3},
      {"id3v23_utf16_bom",
       Id3v2(3, Frame(3, "TIT2", Text(Utf16Bom, kCjk)) + Frame(3, "TPE1", Text(Utf16Bom, kCafe)) +
                    Frame(3, "TALB", Text(Latin1, "Second")) + Frame(3, "TRCK", Text(Latin1, "11"))) +
           Mp3Audio(),
       TFormat::Mp3, kCjk, kCafe, "Second", 11},
      {"id3v24_utf8_and_utf16be",
       Id3v2(4, Frame(4, "TIT2", Text(Utf8, kCjk)) + Frame(4, "TPE1", Text(Utf16Be, kCafe)) +
                    Frame(4, "TALB", Text(Utf8, "  Third\r\n"))) +
           Mp3Audio(),
       TFormat::Mp3, kCjk, kCafe, "Third", 0},
      {"id3v1_only", Mp3Audio() + Id3v1("Intro", "Glasshouse", "Caf\xE9", 5), TFormat::Mp3, "Intro", "Glasshouse",
       QString::fromUtf8("Caf\xC3\xA9"), 5},
      {"id3v1_utf8_bytes", Mp3Audio() + Id3v1(kCjk.toUtf8(), "A", "B", 0), TFormat::Mp3, kCjk, "A", "B", 0},
      {"ape_only",
       Mp3Audio() + Ape({{"Title", kCjk}, {"Artist", "Copper Lanterns"}, {"Album", "Live"}, {"Track", "9"}}),
       TFormat::Mp3, kCjk, "Copper Lanterns", "Live", 9},
      {"id3v2_first_then_ape_then_id3v1",
       Id3v2(3, Frame(3, "TIT2", Text(Latin1, "New Title"))) + Mp3Audio() + Ape({{"Artist", "Ape Artist"}}) + v1,
       TFormat::Mp3, "New Title", "Ape Artist", "Old Album", 7},
      {"wav_info",
       Wav(InfoList({{"INAM", "Song of Wav"}, {"IART", "Glasshouse"}, {"IPRD", "Rooms"}, {"IPRT", "4"}})),
       TFormat::Wav, "Song of Wav", "Glasshouse", "Rooms", 4},
      {"wav_id3_chunk_over_info",
       Wav(InfoList({{"INAM", "Info Title"}, {"IPRD", "Info Album"}}) +
           Chunk("id3 ", Id3v2(3, Frame(3, "TIT2", Text(Utf16Bom, kCjk)) + Frame(3, "TPE1", Text(Latin1, "Id3"))))),
       TFormat::Wav, kCjk, "Id3", "Info Album", 0},
      {"mp3_without_tags", Mp3Audio(), TFormat::Mp3, "", "", "", 0},
      {"wav_without_tags", Wav(), TFormat::Wav, "", "", "", 0},
      {"id3v2_claims_more_than_the_file",
       QByteArray("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10) + Frame(3, "TIT2", Text(Latin1, "Cut")) + Mp3Audio(),
       TFormat::None, "", "", "", 0},
      {"frame_larger_than_its_tag",
       Id3v2(3, Frame(3, "TIT2", Text(Latin1, "Kept")) +
                    QByteArray("TPE1\x00\x10\x00\x00\x00\x00", 10) + "x") +
           Mp3Audio(),
       TFormat::Mp3, "Kept", "", "", 0},
      {"oversized_frame_passed_over",
       Id3v2(4, Frame(4, "TIT2", Text(Latin1, QString(int(SongTags::kMaxTagTextBytes) + 10, 'x'))) +
                    Frame(4, "TPE1", Text(Latin1, "After"))) +
           Mp3Audio(),
       TFormat::Mp3, "", "After", "", 0},
      {"wav_chunk_past_the_end", Wav(QByteArray("LIST\xFF\xFF\xFF\x0FINFO", 12)), TFormat::Wav, "", "", "", 0},
      {"text_named_nothing", QByteArray("just some words, no frames\n").repeated(50), TFormat::None, "", "", "", 0},
      {"flac_vorbis_comments",
       Flac({{"TITLE", kCafe.toStdString()}, {"ARTIST", "Glasshouse"}, {"ALBUM", kCjk.toStdString()},
             {"TRACKNUMBER", "4"}}),
       TFormat::Flac, kCafe, "Glasshouse", kCjk, 4},
      {"flac_without_tags", Flac({}), TFormat::Flac, "", "", "", 0},
      {"flac_cut_inside_its_metadata_is_no_song", Flac({{"TITLE", "Cut"}}).left(60), TFormat::Flac, "", "", "", 0,
       SongTags::TError::Damaged},
      {"flac_of_its_magic_alone_is_no_song", "fLaC", TFormat::Flac, "", "", "", 0, SongTags::TError::Damaged},
      {"flac_behind_an_id3v2_tag_that_fills_what_the_comments_leave",
       Id3v2(3, Frame(3, "TIT2", Text(Latin1, "Id3 Title")) + Frame(3, "TPE1", Text(Utf16Bom, kCjk))) +
           Flac({{"TITLE", kCafe.toStdString()}}),
       TFormat::Flac, kCafe, kCjk, "", 0},
      {"empty", QByteArray(), TFormat::None, "", "", "", 0},
  };
}

class SongTagCases : public ::testing::TestWithParam<TTagCase> {};

TEST_P(SongTagCases, GiveTheExpectedFields) {
  const TTagCase &c = GetParam();
  // From the disk, as the import reads them, and from memory, as the fuzz target does.
  QTemporaryDir dir;
  const QString path = SongFile(dir, "song.bin", c.bytes);
  ASSERT_FALSE(path.isEmpty());
  for (const SongTags::TSongFile &song : {SongTags::ReadFile(QFile::encodeName(path)), SongTags::ReadBytes(c.bytes)}) {
    EXPECT_EQ(song.Format, c.format);
    EXPECT_EQ(song.Error, c.error);
    EXPECT_EQ(song.Tags.Title, c.title);
    EXPECT_EQ(song.Tags.Artist, c.artist);
    EXPECT_EQ(song.Tags.Album, c.album);
    EXPECT_EQ(song.Tags.Track, c.track);
  }
}

INSTANTIATE_TEST_SUITE_P(Tags, SongTagCases, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SongTags, FilesThatCannotBeReadSayWhy) {
  QTemporaryDir dir;
  const QByteArray fifo = QFile::encodeName(dir.path() + "/pipe.mp3");
  ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
  const QByteArray locked = QFile::encodeName(dir.path() + "/locked.mp3");
  QFile f(QFile::decodeName(locked));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(Mp3Audio());
  f.close();
  chmod(locked.constData(), 0);
  EXPECT_EQ(SongTags::ReadFile(fifo).Error, SongTags::TError::NotAFile);
  EXPECT_EQ(SongTags::ReadFile(QFile::encodeName(dir.path() + "/gone.mp3")).Error, SongTags::TError::Missing);
  EXPECT_EQ(SongTags::ReadFile(QFile::encodeName(dir.path())).Error, SongTags::TError::NotAFile);
  if (getuid() != 0) { // root reads any file
    EXPECT_EQ(SongTags::ReadFile(locked).Error, SongTags::TError::Unreadable);
  }
}

} // namespace
