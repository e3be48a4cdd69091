// The CUE sheet beside a rip: its lines for a disc with everything a disc can
// carry, what becomes of texts and numbers a CUE line cannot hold, and the
// sheet of a real rip read back as the disc it came from.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include "CdFixtures.h"
#include "audio/RipCueSheet.h"
#include "audio/Sndtools.h"
#include "platform/cd/CdAudio.h"
#include "platform/cd/CueSheet.h"

namespace {

TEST(RipCueSheet, AFullDiscWithAHiddenTrack) {
  TCueDisc disc;
  disc.title = "Quiet Rooms";
  disc.performer = "The Lamps";
  disc.catalog = "0724384960520";
  disc.discId = "002-00000914-00001b2c-0a00c802";
  disc.tracks = {{1, "Track01.wav", "Opening", "The Lamps", "GBAYE0601234", 2250},
                 {2, "Track02.wav", "", "", "", 0},
                 {3, "Track03.wav", "Coda", "", "", 152}};
  EXPECT_EQ(CueSheetText(disc), "REM ACCURATERIPID 002-00000914-00001b2c-0a00c802\r\n"
                                "CATALOG 0724384960520\r\n"
                                "PERFORMER \"The Lamps\"\r\n"
                                "TITLE \"Quiet Rooms\"\r\n"
                                "FILE \"Track01.wav\" WAVE\r\n"
                                "  TRACK 01 AUDIO\r\n"
                                "    TITLE \"Opening\"\r\n"
                                "    PERFORMER \"The Lamps\"\r\n"
                                "    ISRC GBAYE0601234\r\n"
                                "    REM HIDDEN TRACK 00:30:00 before track 1, not ripped\r\n"
                                "    PREGAP 00:30:00\r\n"
                                "    INDEX 01 00:00:00\r\n"
                                "FILE \"Track02.wav\" WAVE\r\n"
                                "  TRACK 02 AUDIO\r\n"
                                "    INDEX 01 00:00:00\r\n"
                                "FILE \"Track03.wav\" WAVE\r\n"
                                "  TRACK 03 AUDIO\r\n"
                                "    TITLE \"Coda\"\r\n"
                                "    PREGAP 00:02:02\r\n"
                                "    INDEX 01 00:00:00\r\n");
}

TEST(RipCueSheet, WhatALineCannotHoldIsLeftOutOrMended) {
  struct Case {
    const char *name;
    TCueTrack track;
    QString catalog;
    QStringList present, absent;
  } cases[] = {
      {"quotes and line breaks in a title",
       {1, "Track01.mp3", "Say \"Hi\"\r\nthen go", "", "", 0}, "",
       {"TITLE \"Say 'Hi' then go\"", "FILE \"Track01.mp3\" MP3"}, {"\"Hi\""}},
      {"an ISRC not of its form", {1, "Track01.wav", "", "", "gb-aye-06-01234", 0}, "",
       {}, {"ISRC"}},
      {"a catalog of zeros or letters", {1, "Track01.wav", "", "", "", 0}, "0000000000000",
       {}, {"CATALOG"}},
      {"a catalog too short", {1, "Track01.wav", "", "", "", 0}, "724384960520", {}, {"CATALOG"}},
      {"a first pre-gap of 2 seconds is no hidden track", {1, "Track01.wav", "", "", "", 150},
       "", {"PREGAP 00:02:00"}, {"HIDDEN"}},
  };
  for (const Case &c : cases) {
    TCueDisc disc;
    disc.catalog = c.catalog;
    disc.tracks = {c.track};
    const QString text = CueSheetText(disc);
    for (const QString &p : c.present)
      EXPECT_TRUE(text.contains(p)) << c.name << "\n" << text.toStdString();
    for (const QString &a : c.absent)
      EXPECT_FALSE(text.contains(a)) << c.name << "\n" << text.toStdString();
    EXPECT_EQ(text.count("\r\n"), text.count('\n')) << c.name;
  }
}

// A pre-gap is in the file before only when that file is the track before's:
// with that track not ripped, it stays PREGAP silence.
TEST(RipCueSheet, APreGapWhoseTrackBeforeIsNotRippedStaysPregap) {
  TCueDisc disc;
  disc.tracks = {{1, "Track01.wav", "", "", "", 0, 300}, {3, "Track03.wav", "", "", "", 75, 200}};
  EXPECT_EQ(CueSheetText(disc), "FILE \"Track01.wav\" WAVE\r\n"
                                "  TRACK 01 AUDIO\r\n"
                                "    INDEX 01 00:00:00\r\n"
                                "FILE \"Track03.wav\" WAVE\r\n"
                                "  TRACK 03 AUDIO\r\n"
                                "    PREGAP 00:01:00\r\n"
                                "    INDEX 01 00:00:00\r\n");
}

// Each ripped file runs to the next track's INDEX 01, so it holds the next
// track's pre-gap; the sheet beside the rip must place that pre-gap in it, not
// add it again as silence, or the sheet describes a longer disc.
TEST(RipCueSheet, ASheetBesideAWavRipReadsBackAsTheDisc) {
  TSilentAudio silent;
  TScriptedPrompts prompts;
  QTemporaryDir dir;
  const TDiscImage disc(dir.path(), "gaps", {{150}, {120}, {100}});
  // Track 2 has a second of pre-gap inside the BIN, track 3 two seconds of
  // PREGAP silence that no file holds.
  const QByteArray sheet = "FILE \"gaps.bin\" BINARY\r\n"
                           "  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                           "  TRACK 02 AUDIO\r\n    INDEX 00 00:02:00\r\n    INDEX 01 00:03:00\r\n"
                           "  TRACK 03 AUDIO\r\n    PREGAP 00:02:00\r\n    INDEX 01 00:03:45\r\n";
  QFile cue(disc.cue);
  ASSERT_TRUE(cue.open(QIODevice::WriteOnly | QIODevice::Truncate) && cue.write(sheet) == sheet.size());
  cue.close();
  TCdImagesEnv env{{disc.cue}};
  TTestModules modules;
  const std::optional<CdAudio::TToc> toc = CdAudio::DiscToc(disc.Root());
  ASSERT_TRUE(toc);
  ASSERT_EQ(toc->tracks.size(), 3u);
  ASSERT_EQ(toc->tracks[1].pregap, 75);

  const QString out = dir.path() + "/out/";
  QDir().mkpath(out);
  for (int t = 1; t <= 3; ++t)
    Tools->AddCdToWavJob(disc.Root() + QString("Track0%1.cda").arg(t), out + QString("Track0%1.wav").arg(t), 0);
  Tools->RunCdToWavJobs();
  EXPECT_TRUE(prompts.shown.empty()) << prompts.BoxCaptions().join(", ").toStdString();

  const QStringList sheets = QDir(out).entryList({"*.cue"});
  ASSERT_EQ(sheets.size(), 1);
  QString why;
  const std::optional<CueSheet::TSheet> back = CueSheet::Read(out + sheets[0], &why);
  ASSERT_TRUE(back) << why.toStdString();
  ASSERT_EQ(back->toc.tracks.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(back->toc.tracks[i].start, toc->tracks[i].start);
    EXPECT_EQ(back->toc.tracks[i].length, toc->tracks[i].length);
    EXPECT_EQ(back->toc.tracks[i].pregap, toc->tracks[i].pregap);
  }
  EXPECT_EQ(back->toc.leadOut, toc->leadOut);
}

} // namespace
