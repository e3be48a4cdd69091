// The names a rip's files are given from the disc's titles.
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

#include "settings/RipNaming.h"

namespace {

TRipNameFields Fields() {
  TRipNameFields f;
  f.artist = "Guest";
  f.albumArtist = "The Band";
  f.album = "Album";
  f.title = "Song";
  f.year = "1999";
  f.discId = "49HHV7Eb8UKF3aQiNmu1GR8vKTY-";
  f.track = 7;
  return f;
}

TEST(RipNaming, TheTemplateTable) {
  const QString def = DefaultRipNaming;
  const QString longTitle = QString::fromUtf8("\u00e9").repeated(200); // 400 bytes of UTF-8
  struct Case {
    const char *name;
    QString naming;
    std::function<void(TRipNameFields &)> change;
    QString expected;
  } cases[] = {
      {"the default", def, {}, "The Band/Album/07 - Song.flac"},
      {"every token", "%artist%|%albumartist%|%album%|%title%|%track%|%disc%|%discs%|%year%|%discid%",
       {}, "Guest_The Band_Album_Song_07_1_1_1999_49HHV7Eb8UKF3aQiNmu1GR8vKTY-.flac"},
      {"no album artist: the artist's", def, [](TRipNameFields &f) { f.albumArtist.clear(); },
       "Guest/Album/07 - Song.flac"},
      {"characters no file name may hold", def,
       [](TRipNameFields &f) { f.title = "a/b\\c:d*e?f\"g<h>i|j\tk"; f.album = "AC/DC"; },
       "The Band/AC_DC/07 - a_b_c_d_e_f_g_h_i_j_k.flac"},
      {"leading dots and trailing blanks", def,
       [](TRipNameFields &f) { f.albumArtist = "...And You Will Know Us"; f.album = "Album. "; },
       "And You Will Know Us/Album/07 - Song.flac"},
      {"an empty name", "%album%/%title%", [](TRipNameFields &f) { f.album.clear(); f.title = ".."; },
       "_/_.flac"},
      {"a token's text inside a value stays text", def, [](TRipNameFields &f) { f.title = "%album%"; },
       "The Band/Album/07 - %album%.flac"},
      {"several discs: the disc before the track", def,
       [](TRipNameFields &f) { f.disc = 2; f.discs = 3; }, "The Band/Album/2-07 - Song.flac"},
      {"several discs, the template naming them", "%album% %disc% of %discs%/%track%",
       [](TRipNameFields &f) { f.disc = 2; f.discs = 3; }, "Album 2 of 3/07.flac"},
      {"an empty template", "  ", {}, "The Band/Album/07 - Song.flac"},
      {"empty folders of the template", "//%album%//%track%", {}, "Album/07.flac"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TRipNameFields f = Fields();
    if (c.change)
      c.change(f);
    EXPECT_EQ(RipFileName(c.naming, f, ".flac"), c.expected);
  }

  // Long names: each cut to 255 bytes on a whole character, the file keeping its extension.
  TRipNameFields f = Fields();
  f.title = longTitle;
  f.album = longTitle;
  const QStringList parts = RipFileName("%album%/%title%", f, ".flac").split('/');
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(parts[0].toUtf8().size(), 254) << "127 two-byte characters";
  EXPECT_EQ(parts[1].toUtf8().size(), 255) << "125 characters and the extension";
  EXPECT_TRUE(parts[1].endsWith(QString::fromUtf8("\u00e9.flac")));
  EXPECT_EQ(FitFileName(QString(300, 'a'), ".cue").toUtf8().size(), 255);
}

} // namespace
