// A verified rip batch from first read to the files beside the rip: a disc
// with a hidden track, two audio tracks and a data track, read with an offset
// and test and copy, looked up on a loopback server; the log's lines as a
// script reads them, checked against a plain computation of every figure.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QDate>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "RipTestSupport.h"
#include "audio/RipVerify.h"
#include "platform/cd/LogSeal.h"

namespace {

QString Hex(quint32 v) { return QString("%1").arg(v, 8, 16, QChar('0')).toUpper(); }

// Where the lines known only later go: "|" is a slot among the lines.
TEST(BatchLog, EachLateLineGoesIntoItsSlotInOrder) {
  struct Case {
    QStringList made; // lines and slots in the order added
    QStringList fill;
    const char *text;
  } cases[] = {
      {{"a", "|", "b", "|", "c"}, {"1", "2"}, "a\n1\nb\n2\nc\n"},
      {{"|", "a", "|", "|"}, {"1", "2", "3"}, "1\na\n2\n3\n"},
      {{"a", "|", "b", "|"}, {"1"}, "a\n1\nb\n"}, // a slot without its line stays empty
      {{"a", "|"}, {"1", "2"}, "a\n1\n"},           // a line without its slot is left out
      {{"a", "", "|", "é"}, {}, "a\n\né\n"},
      {{}, {"1"}, ""},
  };
  for (const Case &c : cases) {
    TBatchLog log;
    for (const QString &m : c.made)
      m == "|" ? log.AddSlot() : log.Add(m);
    EXPECT_EQ(log.Text(c.fill), QByteArray(c.text)) << c.made.join(',').toStdString();
    EXPECT_EQ(log.Slots(), c.made.count("|"));
    log.Clear();
    EXPECT_EQ(log.Text(c.fill), QByteArray());
  }
}

class RipVerify : public ::testing::Test {
protected:
  // Track 1 starts after a hidden track of 200 sectors; a data track is last.
  CdAudio::TToc disc = [] {
    CdAudio::TToc toc;
    toc.tracks = {{1, true, 200, 460, 200, "GBAYE0601234", {"Opening", "The Lamps"}},
                  {2, true, 660, 470, 0, "", {}},
                  {3, false, 1130, 300, 0, "", {}}};
    toc.leadOut = 1430;
    toc.text = {"Quiet Rooms", "The Lamps"};
    return toc;
  }();
  static constexpr int kOffset = 6;
  const qint64 audioEnd = 1130 * 588;
  std::vector<quint32> raw = DiscWords(audioEnd, 3); // as the drive delivers them
  // What the corrected rip holds: disc frame k = raw frame k + offset.
  std::vector<quint32> Corrected(qint64 first, qint64 frames) const {
    std::vector<quint32> w;
    for (qint64 k = first; k < first + frames; ++k)
      w.push_back(k + kOffset < audioEnd ? raw[size_t(k + kOffset)] : 0);
    return w;
  }
  // A track's samples as the rip job assembles them from the window.
  std::vector<int16_t> Read(int number) const {
    const CdAudio::TTocTrack &t = *disc.Track(number);
    const RipChecksums::TOffsetWindow w =
        RipChecksums::OffsetWindow(t.start * 588, t.length * 588, audioEnd, kOffset);
    std::vector<int16_t> s(size_t(w.silenceBefore) * 2, 0);
    const std::vector<int16_t> r = AsSamples(raw, size_t(w.rawFirst), size_t(w.rawFirst + w.rawFrames));
    s.insert(s.end(), r.begin(), r.end());
    s.resize(s.size() + size_t(w.silenceAfter) * 2, 0);
    return s;
  }
  // Rips the tracks: a test read (track 2's read differently when asked),
  // then the copy, as the job logs them, with each copy's verdict slot.
  TBatchLog Rip(TRipVerify &v, const std::vector<int> &numbers, bool testAndCopy,
                bool secondTestDiffers = false) {
    TBatchLog lines;
    lines.Add(v.HeaderLines() << "");
    for (int n : numbers) {
      lines.Add({"-- Importing CD Track to WAV --", QString(" Source: disc.cue/Track%1.cda").arg(n, 2, 10, QChar('0'))});
      std::vector<int16_t> s = Read(n);
      if (testAndCopy) {
        EXPECT_TRUE(v.BeginTrack(n, QString("Track%1.wav").arg(n, 2, 10, QChar('0')), true));
        std::vector<int16_t> test = s;
        if (n == 2 && secondTestDiffers)
          test[1000] ^= 1;
        v.Add(test.data(), qint64(test.size() / 2));
        EXPECT_TRUE(v.EndTrack().isEmpty());
      }
      EXPECT_TRUE(v.BeginTrack(n, QString("Track%1.wav").arg(n, 2, 10, QChar('0'))));
      for (size_t at = 0; at < s.size(); at += 2 * 5000)
        v.Add(s.data() + at, qint64(std::min<size_t>(5000, (s.size() - at) / 2)));
      lines.Add(v.EndTrack());
      lines.AddSlot();
      lines.Add("***Completed***");
    }
    return lines;
  }
  TLoopbackServer server;
  QTemporaryDir dir;
  QString cache = dir.path() + "/AccurateRip";
};

TEST_F(RipVerify, TheLogHoldsEveryFigureInItsPlace) {
  TRipVerify v(disc, "Disc image disc.cue", TRipSettings{kOffset, true});
  ASSERT_TRUE(v.Id());
  const TPlainSums one = PlainSums(Corrected(200 * 588, 460 * 588), true, false);
  const TPlainSums two = PlainSums(Corrected(660 * 588, 470 * 588), false, true);
  const std::vector<quint32> audio = Corrected(200 * 588, 930 * 588);
  const quint32 whole = PlainCrc32(audio, 5880, audio.size() - 5880);
  server.answers["/" + v.Id()->Path()] = {
      200, Block({2, v.Id()->id1, v.Id()->id2, v.Id()->cddb, {{4, one.v2, 0}, {2, 0x1234, 0}}})};

  const TBatchLog batch = Rip(v, {1, 2}, true, true);
  EXPECT_TRUE(v.TestAndCopyDiffer());
  const TRipReport r = v.Finish(batch, cache, server.Base(), 300);
  const QString id = v.Id()->Text();
  EXPECT_EQ(r.lines, QStringList({"Track 01: Accurately ripped (confidence 4, v2)",
                                  "Track 02: No match in AccurateRip (2 submissions)",
                                  "AccurateRip disc ID: " + id, "Whole-disc CRC32: " + Hex(whole),
                                  "1 of 2 tracks not accurately ripped"}));
  EXPECT_EQ(r.summary, QStringList({"Track 01: Accurately ripped (confidence 4)", "Track 02: No match"}));

  const QString checksums1 = " AccurateRip v1: " + Hex(one.v1) + "  v2: " + Hex(one.v2) +
                             "  CRC450: " + Hex(one.crc450);
  const QString checksums2 = " AccurateRip v1: " + Hex(two.v1) + "  v2: " + Hex(two.v2) +
                             "  CRC450: " + Hex(two.crc450);
  ASSERT_EQ(LogSeal::Check(r.log), LogSeal::TCheck::Matches);
  QStringList log = QString::fromUtf8(r.log).split('\n');
  ASSERT_EQ(log.takeLast(), "");
  EXPECT_TRUE(log.takeLast().startsWith("Log checksum: "));
  const auto peak = [&](int n) {
    int most = 0;
    for (const int16_t sample : Read(n))
      most = std::max(most, std::abs(int(sample)));
    return QString(" Peak level: %1 %").arg(most * 100.0 / 32768, 0, 'f', 1);
  };
  EXPECT_TRUE(QRegularExpression("^Korvane " KORVANE_VERSION
                                 ", rip of \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\S+$")
                  .match(log.value(0))
                  .hasMatch())
      << log.value(0).toStdString();
  EXPECT_EQ(log.mid(1), QStringList({"Drive: Disc image disc.cue", "Read offset: 6 samples",
                              "Test and copy: on",
                              "Hidden track before track 1: 00:02:50 (mm:ss:ff), not ripped",
                              "Table of contents:",
                              "  Track |  Start   |  Length  |   End    | Start sector | End sector",
                              "      1 | 00:02:50 | 00:06:10 | 00:08:59 |          200 |        659",
                              "      2 | 00:08:60 | 00:06:20 | 00:15:04 |          660 |       1129",
                              "      3 | 00:15:05 | 00:04:00 | 00:19:04 |         1130 |       1429  (data)",
                              "",
                              "-- Importing CD Track to WAV --", " Source: disc.cue/Track01.cda",
                              " Test CRC32: " + Hex(one.crc32) + "  Copy CRC32: " + Hex(one.crc32) +
                                  "  test and copy match",
                              peak(1), checksums1, " Accurately ripped (confidence 4, v2)",
                              "***Completed***", "-- Importing CD Track to WAV --",
                              " Source: disc.cue/Track02.cda",
                              log.value(20), // the test line, below
                              peak(2), checksums2, " No match in AccurateRip (2 submissions)",
                              "***Completed***", "AccurateRip disc ID: " + id,
                              "Whole-disc CRC32: " + Hex(whole), "1 of 2 tracks not accurately ripped"}));
  EXPECT_TRUE(log.value(20).startsWith(" Test CRC32: "));
  EXPECT_TRUE(log.value(20).endsWith("  Copy CRC32: " + Hex(two.crc32) +
                                     "  TEST AND COPY DIFFER: the track read differently twice"));
  EXPECT_NE(log.value(20).mid(13, 8), Hex(two.crc32));

  // Asked again, the kept answer gives the verdicts, and the log says so.
  const TRipReport again = v.Finish(batch, cache, server.Base(), 300);
  EXPECT_TRUE(again.lines.contains("AccurateRip: the verdicts are from the database's answer kept since " +
                                   QDate::currentDate().toString("yyyy-MM-dd")))
      << again.lines.join('\n').toStdString();
  EXPECT_EQ(again.summary, r.summary);

  EXPECT_TRUE(r.cue.contains("REM ACCURATERIPID " + id + "\r\n"));
  EXPECT_TRUE(r.cue.contains("FILE \"Track02.wav\" WAVE\r\n  TRACK 02 AUDIO\r\n"));
  EXPECT_TRUE(r.cue.contains("REM HIDDEN TRACK 00:02:50"));

  QString why;
  ASSERT_TRUE(v.WriteFiles(r, dir.path(), &why)) << why.toStdString();
  QFile logFile(dir.path() + "/" + id + ".log");
  ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(logFile.readAll(), r.log);
  EXPECT_TRUE(QFile::exists(dir.path() + "/" + id + ".cue"));
  EXPECT_FALSE(v.WriteFiles(r, dir.path() + "/gone", &why));
  EXPECT_FALSE(why.isEmpty());
}

TEST_F(RipVerify, ALookupThatFailsLeavesTheRipUncheckedAndSaysWhy) {
  TRipVerify v(disc, "Disc image disc.cue", TRipSettings{kOffset, false});
  server.answers["/" + v.Id()->Path()] = {200, "", true}; // never answers
  const TBatchLog batch = Rip(v, {2}, false);                // and only track 2
  EXPECT_FALSE(v.TestAndCopyDiffer());
  const TRipReport r = v.Finish(batch, cache, server.Base(), 300);
  EXPECT_EQ(r.lines, QStringList({"AccurateRip: no answer from the database within 5 seconds; "
                                  "the rip is not verified.",
                                  "AccurateRip disc ID: " + v.Id()->Text(),
                                  "Whole-disc CRC32: none, not every audio track was ripped in order",
                                  "1 of 1 tracks not accurately ripped"}));
  EXPECT_EQ(r.summary, QStringList{"Track 02: Not verified"});
  const QString log = QString::fromUtf8(r.log);
  EXPECT_TRUE(log.contains("  CRC450: ")) << log.toStdString();
  EXPECT_TRUE(log.contains(" Not checked in AccurateRip\n"));
  EXPECT_FALSE(log.contains("Test CRC32"));
  EXPECT_EQ(LogSeal::Check(r.log), LogSeal::TCheck::Matches);
}

TEST_F(RipVerify, AfterALeadingDataTrackTheTracksAreLookedUpByTheirPlace) {
  CdAudio::TToc mixed;
  mixed.tracks = {{1, false, 0, 300, 0, "", {}}, {2, true, 300, 460, 0, "", {}}};
  mixed.leadOut = 760;
  TRipVerify v(mixed, "d", TRipSettings{});
  const std::vector<int16_t> s = AsSamples(raw, 0, 460 * 588);
  ASSERT_TRUE(v.BeginTrack(2, "Track02.wav"));
  v.Add(s.data(), 460 * 588);
  v.EndTrack();
  const TPlainSums sums = PlainSums(std::vector<quint32>(raw.begin(), raw.begin() + 460 * 588), true, true);
  // The blocks have an entry for each of the disc's audio tracks, one; it
  // stands for the disc's first track, the data track, so the audio track
  // that follows has none, even where the entry's checksum is the track's.
  server.answers["/" + v.Id()->Path()] = {
      200, Block({1, v.Id()->id1, v.Id()->id2, v.Id()->cddb, {{6, sums.v1, 0}}})};
  EXPECT_EQ(v.Finish({}, cache, server.Base(), 300).lines.value(0),
            "Track 02: Not present in AccurateRip");
}

TEST_F(RipVerify, ANumberThatIsNoAudioTrackIsRefused) {
  TRipVerify v(disc, "d", TRipSettings{});
  EXPECT_FALSE(v.BeginTrack(3, "Track03.wav"));
  EXPECT_FALSE(v.BeginTrack(9, "Track09.wav"));
  EXPECT_TRUE(v.EndTrack().isEmpty());
}

} // namespace
