// The rip's checksums and the disc's IDs against a plain computation written
// here from the definitions, sample by sample, over generated discs read with
// several drive offsets; and the disc IDs of two published discs.
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "RipTestSupport.h"
#include "platform/cd/AccurateRip.h"
#include "platform/cd/RipChecksums.h"

namespace {

using namespace RipChecksums;

// A generated disc: audio tracks of given sectors (a data track of given
// sectors may follow), raw samples as a drive with the offset would deliver
// them: raw frame k of the drive is disc frame k - offset.
struct TLayout {
  const char *name;
  std::vector<int> audioSectors;
  int dataSectors = 0; // a data track last, when not 0
};

const TLayout kLayouts[] = {
    {"one track", {600}},
    {"three tracks", {460, 3, 500}},
    {"data track last", {455, 470}, 300},
    {"shorter than five sectors first and last", {4, 452, 2}},
};

TEST(RipChecksums, EqualThePlainComputationForEveryLayoutAndOffset) {
  for (const TLayout &layout : kLayouts) {
    qint64 discFrames = 0;
    for (int s : layout.audioSectors)
      discFrames += s * 588;
    const std::vector<quint32> raw = DiscWords(discFrames, 7);
    for (const int offset : {-1000, 0, 6, 1000}) {
      SCOPED_TRACE(std::string(layout.name) + ", offset " + std::to_string(offset));
      // What the corrected rip must hold: disc frame k = raw frame k + offset.
      std::vector<quint32> disc(static_cast<size_t>(discFrames));
      for (qint64 k = 0; k < discFrames; ++k) {
        const qint64 r = k + offset;
        disc[size_t(k)] = r >= 0 && r < discFrames ? raw[size_t(r)] : 0;
      }
      TDiscCrc whole(discFrames);
      qint64 start = 0;
      const size_t count = layout.audioSectors.size();
      for (size_t t = 0; t < count; ++t) {
        const qint64 frames = layout.audioSectors[t] * 588;
        const std::vector<quint32> expected(disc.begin() + start, disc.begin() + start + frames);
        const TPlainSums want = PlainSums(expected, t == 0, t + 1 == count);

        // The track as the rip assembles it: silence, raw frames, silence,
        // fed in blocks of uneven sizes.
        const TOffsetWindow w = OffsetWindow(start, frames, discFrames, offset);
        ASSERT_EQ(w.silenceBefore + w.rawFrames + w.silenceAfter, frames);
        std::vector<int16_t> got(size_t(w.silenceBefore) * 2, 0);
        const std::vector<int16_t> read =
            AsSamples(raw, size_t(w.rawFirst), size_t(w.rawFirst + w.rawFrames));
        got.insert(got.end(), read.begin(), read.end());
        got.resize(size_t(frames) * 2, 0);
        TTrackChecksums sums(frames, t == 0, t + 1 == count, whole.Part(start));
        for (qint64 at = 0, step = 1; at < frames; at += step, step = step * 7 % 1301 + 1)
          sums.Add(got.data() + at * 2, std::min(step, frames - at));
        whole.Add(sums);
        EXPECT_EQ(sums.FramesAdded(), frames);
        EXPECT_EQ(sums.ArV1(), want.v1) << "track " << t + 1;
        EXPECT_EQ(sums.ArV2(), want.v2) << "track " << t + 1;
        EXPECT_EQ(sums.Crc450(), want.crc450) << "track " << t + 1;
        EXPECT_EQ(sums.Crc32(), want.crc32) << "track " << t + 1;
        start += frames;
      }
      EXPECT_EQ(whole.Crc32(), PlainCrc32(disc, 10 * 588, size_t(discFrames) - 10 * 588));
    }
  }
}

TEST(RipChecksums, TheOffsetWindowNeverReadsOffTheDisc) {
  struct Case {
    qint64 first, frames, disc;
    int offset;
    TOffsetWindow want;
  } cases[] = {
      {0, 1000, 5000, -300, {300, 0, 700, 0}},
      {4000, 1000, 5000, 300, {0, 4300, 700, 300}},
      {0, 100, 5000, -3000, {100, 0, 0, 0}},   // wholly before the disc
      {4900, 100, 5000, 3000, {0, 5000, 0, 100}}, // wholly after it
      {1000, 1000, 5000, 6, {0, 1006, 1000, 0}},
  };
  for (const Case &c : cases) {
    const TOffsetWindow w = OffsetWindow(c.first, c.frames, c.disc, c.offset);
    EXPECT_EQ(w.silenceBefore, c.want.silenceBefore) << c.first << " " << c.offset;
    EXPECT_EQ(w.rawFrames, c.want.rawFrames) << c.first << " " << c.offset;
    EXPECT_EQ(w.silenceAfter, c.want.silenceAfter) << c.first << " " << c.offset;
    if (w.rawFrames > 0) {
      EXPECT_EQ(w.rawFirst, c.want.rawFirst) << c.first << " " << c.offset;
    }
  }
}

// --- disc IDs ------------------------------------------------------------

QString PlainDiscId(const std::vector<qint64> &starts, const std::vector<bool> &audio,
                    qint64 leadOut) {
  quint64 id1 = 0, id2 = 0, digits = 0;
  int n = 0;
  for (size_t i = 0; i < starts.size(); ++i) {
    for (qint64 sec = (starts[i] + 150) / 75; sec > 0; sec /= 10)
      digits += quint64(sec % 10);
    if (audio[i]) {
      ++n;
      id1 += quint64(starts[i]);
      id2 += quint64(starts[i] == 0 ? 1 : starts[i]) * quint64(n);
    }
  }
  id1 += quint64(leadOut);
  id2 += quint64(leadOut) * quint64(n + 1);
  const quint64 seconds = quint64((leadOut + 150) / 75 - (starts[0] + 150) / 75);
  const quint64 cddb = (digits % 255) << 24 | seconds << 8 | starts.size();
  char text[64];
  std::snprintf(text, sizeof text, "%03d-%08x-%08x-%08x", n, unsigned(id1 & 0xFFFFFFFF),
                unsigned(id2 & 0xFFFFFFFF), unsigned(cddb & 0xFFFFFFFF));
  return text;
}

CdAudio::TToc Toc(const std::vector<qint64> &starts, const std::vector<bool> &audio,
                  qint64 leadOut) {
  CdAudio::TToc toc;
  for (size_t i = 0; i < starts.size(); ++i) {
    CdAudio::TTocTrack t;
    t.number = int(i) + 1;
    t.audio = audio[i];
    t.start = int(starts[i]);
    t.length = int((i + 1 < starts.size() ? starts[i + 1] : leadOut) - starts[i]);
    toc.tracks.push_back(t);
  }
  toc.leadOut = int(leadOut);
  return toc;
}

TEST(DiscId, EqualsThePlainComputationAndPublishedDiscs) {
  struct Case {
    const char *name;
    std::vector<qint64> starts;
    std::vector<bool> audio;
    qint64 leadOut;
    QString published; // where a ripper of the database's own maker says so
  } cases[] = {
      {"one track", {0}, {true}, 600, {}},
      {"three tracks", {0, 460, 463}, {true, true, true}, 963, {}},
      {"hidden track before track 1", {2250, 13000}, {true, true}, 30000, {}},
      {"data track last", {0, 455, 925}, {true, true, false}, 1225, {}},
      {"enhanced disc",
       {0, 12617, 40337, 63075, 93260, 117965, 151715, 184190, 215110, 247305, 281585},
       {true, true, true, true, true, true, true, true, true, true, false},
       333651,
       "010-00164419-00b9f6e2-9e11600b"},
      {"data track first",
       {0,      66578,  76352,  85813,  93610,  103898, 115916, 124593, 134056, 142766,
        151702, 160570, 169275, 178581, 188309, 196561, 206204, 214695, 223536, 225596,
        226234, 232518, 239297, 239781, 244839, 254114, 259916, 261072, 261524},
       {false, true, true, true, true, true, true, true, true, true, true, true, true, true, true,
        true,  true, true, true, true, true, true, true, true, true, true, true, true, true},
       261826,
       "028-00517a54-05a845d2-af0da31d"},
  };
  for (const Case &c : cases) {
    const std::optional<AccurateRip::TDiscId> id = AccurateRip::DiscId(Toc(c.starts, c.audio, c.leadOut));
    ASSERT_TRUE(id) << c.name;
    EXPECT_EQ(id->Text(), PlainDiscId(c.starts, c.audio, c.leadOut)) << c.name;
    if (!c.published.isEmpty()) {
      EXPECT_EQ(id->Text(), c.published) << c.name;
    }
  }
  const std::optional<AccurateRip::TDiscId> enhanced =
      AccurateRip::DiscId(Toc(cases[4].starts, cases[4].audio, cases[4].leadOut));
  EXPECT_EQ(enhanced->FileName(), "dBAR-010-00164419-00b9f6e2-9e11600b.bin");
  EXPECT_EQ(enhanced->Path(), "9/1/4/dBAR-010-00164419-00b9f6e2-9e11600b.bin");
}

TEST(DiscId, NoneForATableThatDescribesNoAudioDisc) {
  const struct {
    const char *name;
    CdAudio::TToc toc;
  } cases[] = {
      {"no tracks", Toc({}, {}, 100)},
      {"only data", Toc({0}, {false}, 100)},
      {"starts out of order", Toc({0, 500, 400}, {true, true, true}, 1000)},
      {"lead-out before the last start", Toc({0, 500}, {true, true}, 500)},
      {"negative start", Toc({-5, 500}, {true, true}, 800)},
  };
  for (const auto &c : cases)
    EXPECT_FALSE(AccurateRip::DiscId(c.toc)) << c.name;
}

} // namespace
