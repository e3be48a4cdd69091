// Playlist files read and written: each format's entries with relative,
// absolute, URL, remote and non-UTF-8 locations, and M3U8 round trips.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "library/PlaylistFormats.h"
#include "platform/base/NativePath.h"

using namespace PlaylistFormats;

namespace {

const QString kFolder = "/music/lists";
// "Caf\xE9.mp3" as Latin-1 bytes: no UTF-8, kept whole.
const QByteArray kLatin1Name = "Caf\xE9.mp3";

QStringList Paths(const TParsed &p) {
  QStringList l;
  for (const TEntry &e : p.Entries)
    l << e.Path;
  return l;
}

TEST(PlaylistFormats, EachFormatResolvesItsLocations) {
  const QString latin1 = PathFromNative("/music/lists/" + kLatin1Name);
  struct Case {
    const char *name;
    TKind kind;
    QByteArray bytes;
    QStringList paths;
    QStringList passedOver;
  } cases[] = {
      {"m3u", TKind::M3u,
       "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:61,A - One\r\na.mp3\r\n\r\n# a comment\r\n../up/b.wav\r\n"
       "/abs/c.flac\r\nfile:///abs/d%20e.mp3\r\nhttp://radio.example/stream\r\n" + kLatin1Name + "\r\n",
       {"/music/lists/a.mp3", "/music/up/b.wav", "/abs/c.flac", "/abs/d e.mp3", latin1},
       {"http://radio.example/stream"}},
      {"pls", TKind::Pls,
       "[playlist]\nNumberOfEntries=3\nFile2=/abs/second.mp3\nTitle2=Second\nFile1=first.mp3\n"
       "Length1=30\nFile10=https://x.example/a.mp3\nFile3=file://localhost/abs/third.mp3\n"
       "File4=file://otherhost/abs/x.mp3\nversion=2\n",
       {"/music/lists/first.mp3", "/abs/second.mp3", "/abs/third.mp3"},
       {"file://otherhost/abs/x.mp3", "https://x.example/a.mp3"}},
      {"xspf", TKind::Xspf,
       "<?xml version=\"1.0\"?><playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>"
       "<track><location>file:///abs/a%C3%A9.mp3</location><title>T</title><duration>1500</duration></track>"
       "<track><location>sub/b%20c.mp3</location></track>"
       "<track><location>http://x.example/s.mp3</location></track>"
       "<track><title>no location</title></track>"
       "<track><location>Caf%E9.mp3</location></track>"
       "</trackList></playlist>",
       {QString::fromUtf8("/abs/a\xC3\xA9.mp3"), "/music/lists/sub/b c.mp3", latin1},
       {"http://x.example/s.mp3"}},
      {"xspf cut short", TKind::Xspf,
       "<playlist xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>/a.mp3</location></track>"
       "<track><location>/b.mp3",
       {"/a.mp3"}, {}},
      {"m3u of nothing", TKind::M3u, QByteArray("\0\0\xFF\n#EXTINF:x\n", 12), {},
       {QString::fromUtf8(QByteArray("\0\0\xFF", 3))}}, // a NUL names no file
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const TParsed p = Parse(c.kind, c.bytes, kFolder);
    EXPECT_EQ(Paths(p), c.paths);
    EXPECT_EQ(p.PassedOver, c.passedOver);
  }
  const TParsed m3u = Parse(TKind::M3u, cases[0].bytes, kFolder);
  ASSERT_FALSE(m3u.Entries.empty());
  EXPECT_EQ(m3u.Entries[0].Title, "A - One");
  EXPECT_EQ(m3u.Entries[0].LengthMs, 61000);
  EXPECT_EQ(m3u.Entries[1].LengthMs, -1) << "the #EXTINF belongs to one entry";
  const TParsed pls = Parse(TKind::Pls, cases[1].bytes, kFolder);
  EXPECT_EQ(pls.Entries[0].LengthMs, 30000);
  EXPECT_EQ(pls.Entries[1].Title, "Second");
  EXPECT_EQ(Parse(TKind::Xspf, cases[2].bytes, kFolder).Entries[0].LengthMs, 1500);
}

TEST(PlaylistFormats, TheKindComesFromTheNameElseTheFirstBytes) {
  struct Case {
    const char *path;
    QByteArray head;
    TKind kind;
  } cases[] = {
      {"/a/list.M3U", "", TKind::M3u},       {"/a/list.m3u8", "", TKind::M3u},
      {"/a/list.pls", "", TKind::Pls},       {"/a/list.XSPF", "", TKind::Xspf},
      {"/a/list", "#EXTM3U\n", TKind::M3u},  {"/a/list", "\xEF\xBB\xBF#EXTM3U", TKind::M3u},
      {"/a/list", "[Playlist]\r\n", TKind::Pls},
      {"/a/list", "<?xml version='1.0'?><playlist xmlns='http://xspf.org/ns/0/'>", TKind::Xspf},
      {"/a/song.mp3", "ID3\x04", TKind::None}, {"/a/song.wav", "RIFF", TKind::None},
      {"/a/notes.txt", "a.mp3\n", TKind::None},
  };
  for (const Case &c : cases)
    EXPECT_EQ(KindOf(c.path, c.head), c.kind) << c.path;
}

TEST(PlaylistFormats, WrittenM3u8ReadsBackAsItWasWritten) {
  const std::vector<TEntry> entries{
      {"/music/a.mp3", "Artist - Title", 61500},
      {"/music/no length.wav", "", -1},
      {PathFromNative("/music/" + kLatin1Name), "Caf\u00e9", 1000},
      {"/music/line\nbreak.mp3", "two\nlines", 2000},
      {"/music/#hash.mp3", "", 3000},
      {"/music/ blank .mp3", "", 4000},
      {"/music/100%.mp3", "", 5000},
  };
  const QByteArray bytes = WriteM3u8(entries);
  EXPECT_TRUE(bytes.startsWith("#EXTM3U\n#EXTINF:61,Artist - Title\n/music/a.mp3\n#EXTINF:-1,\n"))
      << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("\n/music/" + kLatin1Name + "\n")) << "the name's own bytes";
  EXPECT_TRUE(bytes.contains("#EXTINF:1,Caf\xC3\xA9\n")) << "titles in UTF-8";
  const TParsed back = Parse(TKind::M3u, bytes, "/elsewhere");
  ASSERT_EQ(back.Entries.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.Entries[i].Path, entries[i].Path);
    EXPECT_EQ(back.Entries[i].LengthMs, entries[i].LengthMs < 0 ? -1 : entries[i].LengthMs / 1000 * 1000);
  }
  EXPECT_EQ(back.Entries[3].Title, "two lines");
}

TEST(PlaylistFormats, AFileIsReadOnlyWhenItIsAPlaylistOfBoundedSize) {
  QTemporaryDir dir;
  auto write = [&](const QString &name, const QByteArray &bytes) {
    QFile f(dir.path() + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  };
  TParsed parsed;
  QString why;
  ASSERT_TRUE(ReadFile(write("l.m3u", "song.mp3\n"), &parsed, &why));
  EXPECT_EQ(Paths(parsed), QStringList{dir.path() + "/song.mp3"}) << "relative to the list's folder";
  EXPECT_FALSE(ReadFile(write("notes.txt", "song.mp3\n"), &parsed, &why));
  EXPECT_EQ(why, "not a playlist");
  EXPECT_FALSE(ReadFile(dir.path() + "/gone.m3u", &parsed, &why));
  EXPECT_EQ(why, "file not found");
  QFile big(dir.path() + "/big.m3u");
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(kMaxPlaylistBytes + 1));
  big.close();
  EXPECT_FALSE(ReadFile(big.fileName(), &parsed, &why));
  EXPECT_EQ(why, "too large for a playlist");
}

} // namespace
