// The CUE sheet beside a rip: its lines for a disc with everything a disc can
// carry, and what becomes of texts and numbers a CUE line cannot hold.
#include <QStringList>
#include <gtest/gtest.h>

#include "audio/RipCueSheet.h"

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

} // namespace
