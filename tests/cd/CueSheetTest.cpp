// The cue sheet reader: what a sheet makes of the disc, and the rules that
// make a sheet unreadable, over files measured by the test.
#include <QMap>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include "platform/base/NativePath.h"
#include "platform/cd/CueSheet.h"

using CdAudio::TToc;
using CdAudio::TTocTrack;
using CueSheet::TFile;
using CueSheet::TFileType;

namespace CdAudio {
void PrintTo(const TTocTrack &t, std::ostream *os) {
  *os << "{" << t.number << (t.audio ? " audio" : " data") << " start " << t.start << " length "
      << t.length << " pregap " << t.pregap << " isrc '" << t.isrc.toStdString() << "' '"
      << t.text.title.toStdString() << "' '" << t.text.performer.toStdString() << "'}";
}
} // namespace CdAudio

namespace {

constexpr qint64 kSector = 2352;

// Every file of these names exists with that many bytes of data.
struct TFakeFiles {
  QMap<QString, qint64> bytes;
  QStringList asked;
  CueSheet::TMeasure Measure() {
    return [this](const TFile &f, QString *why) -> std::optional<qint64> {
      asked << f.path;
      const QString name = f.path.section('/', -1);
      if (!bytes.contains(name)) {
        *why = "is missing";
        return std::nullopt;
      }
      return bytes[name];
    };
  }
};

QByteArray Utf16(const QString &text, bool bigEndian) {
  QByteArray out;
  for (const QChar c : text) {
    const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
    out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
  }
  return out;
}

std::optional<CueSheet::TSheet> Parse(const QByteArray &text, TFakeFiles &files, QString *why) {
  return CueSheet::Parse(text, "/discs", files.Measure(), why);
}

TEST(CueSheetTable, GapsIndexesAndCdTextMakeTheTable) {
  TFakeFiles files{{{"disc.bin", 1000 * kSector}}, {}};
  QString why;
  const auto sheet = Parse("REM GENRE \"Rock\n"
                           "CATALOG 0123456789012\n"
                           "PERFORMER \"The Band\"\n"
                           "TITLE \"Best Of\"\n"
                           "FILE \"disc.bin\" BINARY\n"
                           "  TRACK 01 AUDIO\n"
                           "    FLAGS DCP\n"
                           "    TITLE \"One\"\n"
                           "    PERFORMER Singer\n"
                           "    ISRC usabc1234567\n"
                           "    INDEX 01 00:00:00\n"
                           "  TRACK 02 AUDIO\n"
                           "    TITLE \"Two, the \xC3\xA9tude\"\n"
                           "    INDEX 00 00:04:00\n"
                           "    INDEX 01 00:06:00\n"
                           "    POSTGAP 00:01:00\n"
                           "  TRACK 03 AUDIO\n"
                           "    PREGAP 00:02:00\n"
                           "    INDEX 01 00:10:00\n"
                           "    INDEX 02 00:11:00\n",
                           files, &why);
  ASSERT_TRUE(sheet) << why.toStdString();
  EXPECT_EQ(files.asked, QStringList{"/discs/disc.bin"});
  const TToc &toc = sheet->toc;
  EXPECT_EQ(toc.catalog, "0123456789012");
  EXPECT_EQ(toc.text.title, "Best Of");
  EXPECT_EQ(toc.text.performer, "The Band");
  // Track 2's INDEX 00 at 300 and INDEX 01 at 450; then 75 sectors of track
  // 2's POSTGAP and 150 of track 3's PREGAP come before track 3's INDEX 01,
  // which the file holds at 750; its last 250 sectors end the disc.
  const std::vector<TTocTrack> expected = {
      {1, true, 0, 450, 0, "USABC1234567", {"One", "Singer"}},
      {2, true, 450, 525, 150, "", {"Two, the \u00e9tude", ""}},
      {3, true, 975, 250, 150, "", {}},
  };
  EXPECT_EQ(toc.tracks, expected);
  EXPECT_EQ(toc.leadOut, 1225);
  EXPECT_EQ(toc.tracks[2].Index0(), 825);

  // The silence is no file's: the sectors after it come from where they were.
  const CueSheet::TSpan *gap = sheet->SpanAt(900), *after = sheet->SpanAt(975);
  ASSERT_TRUE(gap && after);
  EXPECT_EQ(gap->file, -1);
  EXPECT_EQ(after->file, 0);
  EXPECT_EQ(after->offset + (975 - after->start) * after->sectorBytes, 750 * kSector);
  EXPECT_EQ(sheet->SpanAt(1224)->file, 0);
  EXPECT_EQ(sheet->SpanAt(1225), nullptr);
  EXPECT_EQ(sheet->SpanAt(-1), nullptr);
}

TEST(CueSheetTable, DataTracksKeepTheirPlaceAndSectorSize) {
  struct Case {
    const char *name;
    QByteArray sheet;
    qint64 fileBytes;
    std::vector<TTocTrack> tracks;
    int leadOut;
  } cases[] = {
      // 75 sectors of 2048 bytes, then audio after two seconds that no file holds.
      {"data first",
       "FILE game.bin BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n"
       "TRACK 02 AUDIO\nPREGAP 00:02:00\nINDEX 01 00:01:00\n",
       75 * 2048 + 100 * kSector,
       {{1, false, 0, 225, 0, "", {}}, {2, true, 225, 100, 150, "", {}}},
       325},
      // The audio track ends where the data track's pre-gap begins.
      {"data last",
       "FILE game.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
       "TRACK 02 MODE1/2352\nINDEX 00 00:01:00\nINDEX 01 00:03:00\n",
       300 * kSector,
       {{1, true, 0, 75, 0, "", {}}, {2, false, 225, 75, 150, "", {}}},
       300},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TFakeFiles files{{{"game.bin", c.fileBytes}}, {}};
    QString why;
    const auto sheet = Parse(c.sheet, files, &why);
    ASSERT_TRUE(sheet) << why.toStdString();
    EXPECT_EQ(sheet->toc.tracks, c.tracks);
    EXPECT_EQ(sheet->toc.leadOut, c.leadOut);
  }
  TFakeFiles files{{{"game.bin", 75 * 2048 + 100 * kSector}}, {}};
  QString why;
  const auto sheet = Parse(cases[0].sheet, files, &why);
  ASSERT_TRUE(sheet);
  const CueSheet::TSpan *audio = sheet->SpanAt(225);
  EXPECT_TRUE(audio->audio);
  EXPECT_EQ(audio->offset, 75 * 2048);
  EXPECT_FALSE(sheet->SpanAt(10)->audio);
}

TEST(CueSheetRules, ASheetThatBreaksARuleIsNotReadAndSaysWhy) {
  const QByteArray ok = "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
  struct Case {
    QByteArray sheet;
    const char *why;
  } cases[] = {
      {"", "no TRACK"},
      {"REM nothing but a comment\n", "no TRACK"},
      {"TRACK 01 AUDIO\n", "line 1: TRACK before any FILE"},
      {"FILE \"a.bin\" BINARY\nTRACK 85 AUDIO\nINDEX 01 00:00:00\nTRACK 01 AUDIO\nINDEX 01 00:01:00\n",
       "line 4: TRACK 01 follows TRACK 85"},
      {"FILE \"a.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n",
       "line 4: TRACK 02 follows TRACK 02"},
      {"FILE \"a.bin\" BINARY\nTRACK 00 AUDIO\n", "line 2: track number \"00\" is not a number from 1 to 99"},
      {"FILE \"a.bin\" BINARY\nTRACK 100 AUDIO\n", "line 2: track number \"100\" is not a number from 1 to 99"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n",
       "line 2: TRACK 01 has no INDEX 01"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n", "line 2: TRACK 01 has no INDEX 01"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 02 00:00:00\n", "line 3: INDEX 02 out of order"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 01 00:00:10\n",
       "line 4: INDEX 01 out of order"},
      {ok + "TRACK 02 AUDIO\nINDEX 01 00:00:00\n",
       "line 5: INDEX 00:00:00 is not after the index before it in its file"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:60:00\n",
       "line 3: \"00:60:00\" is not a time (mm:ss:ff)"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:75\n",
       "line 3: \"00:00:75\" is not a time (mm:ss:ff)"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 -1:00:00\n",
       "line 3: \"-1:00:00\" is not a time (mm:ss:ff)"},
      // The BIN holds 100 sectors: 01:20:00 is sector 6000.
      {ok + "TRACK 02 AUDIO\nINDEX 01 01:20:00\n", "line 5: INDEX 01 lies past the end of a.bin"},
      {ok + "TRACK 02 AUDIO\nINDEX 01 00:01:25\n", "line 5: INDEX 01 lies past the end of a.bin"},
      {"FILE \"gone.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "gone.bin is missing"},
      {"FILE \"a.bin BINARY\n", "line 1: a quote is not closed"},
      {"FILE \"a\"b.bin BINARY\n", "line 1: text runs on after a closing quote"},
      {"FILE a.bin\n", "line 1: FILE takes two values"},
      {"FILE \"a.bin\" MP3\n", "line 1: FILE type MP3 is not read here (only BINARY and WAVE)"},
      {"FILE \"/etc/a.bin\" BINARY\n", "line 1: FILE \"/etc/a.bin\" is not a name in the sheet's folder"},
      {"FILE \"../../../../usr/share/common-licenses/GPL-3\" BINARY\n",
       "line 1: FILE \"../../../../usr/share/common-licenses/GPL-3\" is not a name in the sheet's folder"},
      {"FILE \"sub/../../a.bin\" BINARY\n", "line 1: FILE \"sub/../../a.bin\" is not a name in the sheet's folder"},
      {"FILE \"..\" BINARY\n", "line 1: FILE \"..\" is not a name in the sheet's folder"},
      {QByteArray("FILE \"a.bin\0.txt\" BINARY\n", 25), "line 1: FILE holds a NUL character"},
      {"FILE \"a.wav\" WAVE\nTRACK 01 MODE1/2352\n", "line 2: a WAVE file holds only AUDIO tracks"},
      {"FILE \"a.wav\" WAVE\nTRACK 01 CDG\n", "line 2: a WAVE file holds only AUDIO tracks"},
      {"FILE a.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"
       "FILE a.wav WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:10\n",
       "line 2: TRACK 01 reaches into a WAVE file, which holds only AUDIO tracks"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 MODE3/2352\n", "line 2: track mode MODE3/2352 is not known"},
      {"INDEX 01 00:00:00\n", "line 1: INDEX before any TRACK"},
      {ok + "PREGAP 00:02:00\n", "line 4: PREGAP after the track's INDEX"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nPOSTGAP 00:02:00\n", "line 3: POSTGAP before the track's INDEX"},
      {ok + "POSTGAP 00:02:00\nINDEX 02 00:01:00\n", "line 5: INDEX after the track's POSTGAP"},
      {ok + "TITLE \"One\"\nTITLE \"Two\"\n", "line 5: a second TITLE"},
      {ok + "TITLE Two Words\n", "line 4: TITLE takes one value"},
      {ok + "ISRC US-AB-1234567\n", "line 4: ISRC US-AB-1234567 is not 5 letters or digits and 7 digits"},
      {"CATALOG 12345\n", "line 1: CATALOG 12345 is not 13 digits"},
      {ok + "CATALOG 0123456789012\n", "line 4: CATALOG after the first TRACK"},
      {ok + "BOGUS 1\n", "line 4: \"BOGUS\" is no command of a cue sheet"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nPREGAP 99:00:00\nINDEX 01 00:00:00\n"
       "TRACK 02 AUDIO\nPREGAP 02:00:00\nINDEX 01 00:01:00\n",
       "the disc would be longer than a CD can be"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sheet.toStdString());
    TFakeFiles files{{{"a.bin", 100 * kSector}, {"a.wav", 100 * kSector}}, {}};
    QString why;
    EXPECT_FALSE(Parse(c.sheet, files, &why));
    EXPECT_EQ(why, c.why);
  }
}

TEST(CueSheetText, ByteOrderMarkLineEndsCaseAndLatin1) {
  struct Case {
    const char *name;
    QByteArray sheet;
    QString title;
  } cases[] = {
      {"CR LF and a byte-order mark",
       "\xEF\xBB\xBFTITLE \"Caf\xC3\xA9\"\r\nFILE \"a.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n"
       "    INDEX 01 00:00:00\r\n",
       "Caf\u00e9"},
      {"lower-case words, tabs, no final line end",
       "title Plain\nfile a.bin binary\n\ttrack 1 audio\n\tindex 1 0:0:0", "Plain"},
      {"Latin-1 text", "TITLE \"Caf\xE9\"\nFILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
       "Caf\u00e9"},
      {"UTF-16 little-endian with its byte-order mark",
       QByteArray("\xFF\xFE", 2) + Utf16("TITLE \"Caf\u00e9\"\r\nFILE \"a.bin\" BINARY\r\nTRACK 01 AUDIO\r\n"
                                     "INDEX 01 00:00:00\r\n", false),
       "Caf\u00e9"},
      {"UTF-16 big-endian with its byte-order mark",
       QByteArray("\xFE\xFF", 2) + Utf16("TITLE \"Caf\u00e9\"\nFILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", true),
       "Caf\u00e9"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TFakeFiles files{{{"a.bin", 100 * kSector}}, {}};
    QString why;
    const auto sheet = Parse(c.sheet, files, &why);
    ASSERT_TRUE(sheet) << why.toStdString();
    EXPECT_EQ(sheet->toc.text.title, c.title);
    EXPECT_EQ(sheet->toc.tracks, (std::vector<TTocTrack>{{1, true, 0, 100, 0, "", {}}}));
  }
}

// A folder whose name is no UTF-8 text: the sheet and the image it names are
// still found there.
TEST(CueSheetFiles, ASheetInAFolderNamedInAnotherEncodingIsRead) {
  QTemporaryDir tmp;
  const QByteArray folder = QFile::encodeName(tmp.path()) + "/Caf\xE9";
  ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
  const auto write = [](const QByteArray &path, const QByteArray &bytes) {
    FILE *f = std::fopen(path.constData(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fclose(f);
  };
  write(folder + "/a.bin", QByteArray(10 * kSector, '\0'));
  write(folder + "/a.cue", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
  QString why;
  const auto sheet = CueSheet::Read(PathFromNative(folder + "/a.cue"), &why);
  ASSERT_TRUE(sheet) << why.toStdString();
  EXPECT_EQ(sheet->toc.tracks, (std::vector<TTocTrack>{{1, true, 0, 10, 0, "", {}}}));
  EXPECT_EQ(NativePath(sheet->files.at(0).path), folder + "/a.bin");
}

// The files a sheet names, on disk: a Latin-1 sheet's names are the bytes of
// its system's names, and a FILE that is no file says what it is.
TEST(CueSheetFiles, NamesAreTheSheetsBytesAndWhatIsNoFileIsSaid) {
  QTemporaryDir tmp;
  const QByteArray folder = QFile::encodeName(tmp.path());
  FILE *bin = std::fopen((folder + "/Caf\xE9.bin").constData(), "wb");
  ASSERT_TRUE(bin);
  std::fwrite(QByteArray(10 * kSector, '\0').constData(), 1, size_t(10 * kSector), bin);
  std::fclose(bin);
  ASSERT_EQ(mkfifo((folder + "/fifo.bin").constData(), 0600), 0);
  ASSERT_EQ(::mkdir((folder + "/folder.bin").constData(), 0700), 0);
  struct Case {
    QByteArray name;
    const char *why; // empty: read
  } cases[] = {
      {"Caf\xE9.bin", ""}, {"fifo.bin", "fifo.bin is a FIFO"}, {"folder.bin", "folder.bin is a folder"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    QFile cue(tmp.filePath("a.cue"));
    ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
    cue.write("TITLE \"Caf\xE9\"\nFILE \"" + c.name + "\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    cue.close();
    QString why;
    const auto sheet = CueSheet::Read(tmp.filePath("a.cue"), &why);
    EXPECT_EQ(why, c.why);
    if (!*c.why) {
      ASSERT_TRUE(sheet);
      EXPECT_EQ(NativePath(sheet->files.at(0).path), folder + "/" + c.name);
    }
  }
}

} // namespace
