// Huge and lying tags cost no more memory than their file: every allocation
// of the reading is counted (a binary of its own, as it replaces the
// program's operator new).
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

#include "TagFixtures.h"
#include "platform/tags/SongTags.h"

namespace {
std::atomic<qint64> live{0}, peak{0};

// The bytes of each block are kept in front of it.
constexpr size_t kHead = alignof(std::max_align_t);
} // namespace

void *operator new(size_t n) {
  auto *p = static_cast<char *>(std::malloc(n + kHead));
  if (!p)
    throw std::bad_alloc();
  *reinterpret_cast<size_t *>(p) = n;
  const qint64 now = live += qint64(n);
  for (qint64 was = peak; now > was && !peak.compare_exchange_weak(was, now);) {
  }
  return p + kHead;
}

void operator delete(void *p) noexcept {
  if (!p)
    return;
  char *block = static_cast<char *>(p) - kHead;
  live -= qint64(*reinterpret_cast<size_t *>(block));
  std::free(block);
}

void operator delete(void *p, size_t) noexcept { operator delete(p); }

namespace {

using namespace TagFixture;

constexpr int kBigBytes = 16 * 1024 * 1024;

struct TBigCase {
  const char *name;
  QByteArray bytes;
};

void PrintTo(const TBigCase &c, std::ostream *os) { *os << c.name; }

class HugeTags : public ::testing::TestWithParam<TBigCase> {};

TEST_P(HugeTags, CostNoMoreThanTheFile) {
  const TBigCase &c = GetParam();
  QTemporaryDir dir;
  const QString path = SongFile(dir, "big.mp3", c.bytes);
  ASSERT_FALSE(path.isEmpty());
  const qint64 size = c.bytes.size();
  peak = live.load();
  const qint64 before = peak;
  const SongTags::TSongFile song = SongTags::ReadFile(QFile::encodeName(path));
  EXPECT_EQ(song.Error, SongTags::TError::None);
  EXPECT_EQ(song.Tags.Artist, "After") << "the fields beside the huge one are read";
  EXPECT_LE(peak - before, size + (1 << 20)) << "a file of " << size << " bytes";
}

std::vector<TBigCase> BigCases() {
  const QByteArray big(kBigBytes, 'x');
  const QByteArray after = Frame(3, "TPE1", Text(Latin1, "After"));
  return {
      {"id3v2_title_frame_16mb", Id3v2(4, Frame(4, "TIT2", Text(Latin1, big)) + Frame(4, "TPE1", Text(Latin1, "After"))) +
                                     Mp3Audio()},
      {"id3v2_utf16_comment_16mb",
       Id3v2(3, Frame(3, "COMM", "\x01" "eng" + big) + after) + Mp3Audio()},
      {"id3v2_frame_claims_256mb", Id3v2(3, after + QByteArray("TIT2\x0F\xFF\xFF\xFF\0\0", 10) + "x") + Mp3Audio()},
      {"ape_item_16mb", Mp3Audio() + Ape({{"Title", QString(big)}, {"Artist", "After"}}) +
                            Id3v1("", "After", "", 0)},
      {"wav_info_16mb", Wav(InfoList({{"INAM", big}, {"IART", "x"}}) + Chunk("id3 ", Id3v2(3, after)))},
      {"wav_id3_frame_16mb", Wav(Chunk("id3 ", Id3v2(3, Frame(3, "TIT2", Text(Latin1, big)) + after)))},
  };
}

INSTANTIATE_TEST_SUITE_P(Tags, HugeTags, ::testing::ValuesIn(BigCases()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
