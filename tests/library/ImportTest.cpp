// Importing folders and files into the library by their tags: the records
// made, the folder fallbacks, link loops, the skip rule, cancel, and the one
// save and tree update at the end.
#include <QProcess>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <sndfile.h>

#include "AudioFixtures.h"
#include "LibraryFixtures.h"
#include "TagFixtures.h"
#include "TestHelpers.h"
#include "app/Main.h"
#include "library/ImportJob.h"
#include "library/ImportProgress.h"
#include "library/Playlist.h"

// Shown whole when a comparison fails.
void PrintTo(const TImportedSong &s, std::ostream *os) {
  *os << QString("{%1 | %2 | %3 | %4 | track %5 disc %6 year %7 length %8 | %9}")
             .arg(s.FileName, s.Artist, s.Album, s.Title)
             .arg(s.Track).arg(s.Disc).arg(s.Year).arg(s.Length)
             .arg(s.AlbumArtist).toStdString();
}

namespace {

// A music folder made in the test.
struct TMusic {
  QTemporaryDir dir;
  QString Path(const QString &rel) const { return dir.path() + "/" + rel; }
  void Write(const QString &rel, const QByteArray &bytes) const {
    ASSERT_FALSE(TagFixture::SongFile(dir, rel, bytes).isEmpty());
  }
};

std::vector<TImportedSong> RunJob(const QStringList &paths, const QStringList &known = {}) {
  TImportJob job(paths, [&](const QString &k) { return known.contains(k); });
  job.Run();
  return job.Added;
}

TEST(ImportJob, MissingTagsFallBackOnTheFileAndFolderNames) {
  TMusic m;
  m.Write("Copper Lanterns/First/01 Intro.mp3", TagFixture::Mp3Audio());
  m.Write("Copper Lanterns/First/02 Tagged.live.mp3", TagFixture::TaggedMp3("Tagged", "", ""));
  m.Write("Copper Lanterns/First/03 Lossless.flac", TagFixture::Flac({{"TITLE", "Lossless"}}));
  m.Write("Copper Lanterns/First/cover.jpg", "\xFF\xD8\xFF\xE0 not a song");
  m.Write("Copper Lanterns/First/notes.txt", "liner notes");
  // A song by its content, whatever its name.
  m.Write("Copper Lanterns/Second/track.dat", TagFixture::TaggedMp3("Named Oddly", "Someone", "Else"));
  const std::vector<TImportedSong> added = RunJob({m.dir.path()});
  // The file name's track number is taken where the tags have none.
  const std::vector<TImportedSong> expected = {
      {m.Path("Copper Lanterns/First/01 Intro.mp3"), "Copper Lanterns", "First", "Intro", 1},
      {m.Path("Copper Lanterns/First/02 Tagged.live.mp3"), "Copper Lanterns", "First", "Tagged", 2},
      {m.Path("Copper Lanterns/First/03 Lossless.flac"), "Copper Lanterns", "First", "Lossless", 3},
      {m.Path("Copper Lanterns/Second/track.dat"), "Someone", "Else", "Named Oddly"},
  };
  EXPECT_EQ(added, expected);
}

TEST(ImportJob, AFileNamesLeadingTrackNumberIsTheTrack) {
  struct Case {
    const char *name;
    int track;
    const char *title;
  } cases[] = {
      {"01 - Intro", 1, "Intro"},  {"02. Second Song", 2, "Second Song"}, {"3 Three", 3, "Three"},
      {"04_Under", 4, "Under"},    {"12-Dash", 12, "Dash"},               {"1999 Party", 0, "1999 Party"},
      {"07", 0, "07"},             {"Intro 01", 0, "Intro 01"},           {"00 Hidden", 0, "Hidden"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const TImportedSong s = ImportedSong(QString("/m/A/B/%1.mp3").arg(c.name), {});
    EXPECT_EQ(s.Track, c.track);
    EXPECT_EQ(s.Title, c.title);
  }
}

TEST(ImportJob, TheRecordKeepsDiscAlbumArtistYearAndTheCompilationFlag) {
  TMusic m;
  m.Write("set.flac", TagFixture::Flac({{"TITLE", "Glow"}, {"ARTIST", "Copper"}, {"ALBUM", "Hits"},
                                        {"TRACKNUMBER", "4/9"}, {"DISCNUMBER", "2/2"}, {"DATE", "1998-03-01"},
                                        {"ALBUMARTIST", "Marble"}}));
  m.Write("comp.flac", TagFixture::Flac({{"TITLE", "Stone"}, {"ARTIST", "Marble"}, {"ALBUM", "Hits"},
                                         {"COMPILATION", "1"}}));
  const QByteArray frames = TagFixture::Frame(3, "TIT2", TagFixture::Text(TagFixture::Latin1, "Lamp")) +
                            TagFixture::Frame(3, "TPE1", TagFixture::Text(TagFixture::Latin1, "Wick")) +
                            TagFixture::Frame(3, "TALB", TagFixture::Text(TagFixture::Latin1, "Oil")) +
                            TagFixture::Frame(3, "TCMP", TagFixture::Text(TagFixture::Latin1, "1")) +
                            TagFixture::Frame(3, "TPOS", TagFixture::Text(TagFixture::Latin1, "1/2")) +
                            TagFixture::Frame(3, "TYER", TagFixture::Text(TagFixture::Latin1, "2001"));
  m.Write("id3.mp3", TagFixture::Id3v2(3, frames) + TagFixture::Mp3Audio());
  std::vector<TImportedSong> added = RunJob({m.dir.path()});
  std::sort(added.begin(), added.end(), [](const auto &a, const auto &b) { return a.FileName < b.FileName; });
  const std::vector<TImportedSong> expected = {
      {m.Path("comp.flac"), "Marble", "Hits", "Stone", 0, 0, 0, 0, "Various Artists"},
      {m.Path("id3.mp3"), "Wick", "Oil", "Lamp", 0, 1, 2001, 0, "Various Artists"},
      {m.Path("set.flac"), "Copper", "Hits", "Glow", 4, 2, 1998, 0, "Marble"},
  };
  EXPECT_EQ(added, expected);
  EXPECT_EQ(MoreLines(expected[2]), (std::vector<std::pair<QString, QString>>{
                                        {"Track", "4"}, {"Disc", "2"}, {"AlbumArtist", "Marble"}, {"Year", "1998"}}));
}

TEST(ImportJob, LinkLoopsAreWalkedOnceAndEachPathTakenOnce) {
  TMusic m;
  m.Write("A/B/song.mp3", TagFixture::Mp3Audio());
  ASSERT_EQ(symlink("..", QFile::encodeName(m.Path("A/B/up")).constData()), 0);
  ASSERT_EQ(symlink(QFile::encodeName(m.Path("A")).constData(), QFile::encodeName(m.Path("A/B/again")).constData()), 0);
  ASSERT_EQ(symlink("nowhere", QFile::encodeName(m.Path("A/dangling.mp3")).constData()), 0);
  // The folder given twice, and a file inside it given as well.
  const std::vector<TImportedSong> added = RunJob({m.Path("A"), m.Path("A/B/song.mp3"), m.Path("A")});
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].FileName, m.Path("A/B/song.mp3"));
}

TEST(ImportJob, KnownPathsAreSkippedUnreadAndFailuresSayWhy) {
  TMusic m;
  m.Write("X/Y/known.mp3", "not even read");
  m.Write("X/Y/damaged.mp3", "MP3 by name only");
  m.Write("X/Y/damaged.flac", "FLAC by name only");
  m.Write("X/Y/new.wav", TagFixture::Wav());
  m.Write("X/Y/ignored.txt", "no song, and not named like one");
  const QByteArray badName = QFile::encodeName(m.Path("X/Y/")) + "caf\xE9.mp3";
  {
    FILE *f = fopen(badName.constData(), "wb");
    ASSERT_TRUE(f);
    fwrite(TagFixture::Mp3Audio().constData(), 1, size_t(TagFixture::Mp3Audio().size()), f);
    fclose(f);
  }
  TImportJob job({m.Path("X"), m.Path("X/missing.mp3")},
                 [&](const QString &k) { return k == m.Path("X/Y/known.mp3"); });
  job.Run();
  ASSERT_EQ(job.Added.size(), 1u);
  EXPECT_EQ(job.Added[0].FileName, m.Path("X/Y/new.wav"));
  EXPECT_EQ(job.SkippedBy, (std::vector<std::pair<QString, int>>{{"not audio", 1}, {"already in the library", 1}}));
  EXPECT_EQ(job.Skipped, 2);
  QStringList failures;
  for (const TImportFailure &f : job.Unreadable)
    failures << QFileInfo(f.Path).fileName() + ": " + f.Reason;
  failures.sort();
  // The name's own bytes are kept, so the log names that very file.
  EXPECT_EQ(failures, QStringList({"caf" + QString(QChar(0xDCE9)) + ".mp3: its name is not UTF-8 text",
                                   "damaged.flac: not an audio file of a known format",
                                   "damaged.mp3: not an audio file of a known format",
                                   "missing.mp3: no such file or folder"}));
}

// Every file met is added, skipped or unreadable, each with its reason, and
// a file reached through a link counts once, under its own path.
TEST(ImportJob, EveryFileIsCountedOnceWithItsReason) {
  TMusic m;
  m.Write("Real/A/01 song.flac", TagFixture::Flac({{"TITLE", "Song"}}));
  m.Write("Real/A/known.mp3", TagFixture::Mp3Audio());
  m.Write("Real/A/cover.jpg", "\xFF\xD8\xFF\xE0 a picture");
  m.Write("Real/A/words.mp3", "a text named like a song");
  QByteArray headersOnly = TagFixture::Flac().left(4 + 4 + 34);
  headersOnly[4] = char(headersOnly[4] | 0x80); // STREAMINFO, the last block, and no audio
  m.Write("Real/A/empty.flac", headersOnly);
  ASSERT_EQ(mkfifo(QFile::encodeName(m.Path("Real/A/pipe.mp3")).constData(), 0600), 0);
  ASSERT_EQ(symlink("nowhere.mp3", QFile::encodeName(m.Path("Real/A/dangling.mp3")).constData()), 0);
  ASSERT_EQ(symlink("01 song.flac", QFile::encodeName(m.Path("Real/A/again.flac")).constData()), 0);
  ASSERT_EQ(symlink(QFile::encodeName(m.Path("Real")).constData(), QFile::encodeName(m.Path("Link")).constData()), 0);
  // Through the link: the canonical paths; the known file is known by its own.
  TImportJob job({m.Path("Link/A")}, [&](const QString &k) { return k == m.Path("Real/A/known.mp3"); });
  job.Run();
  ASSERT_EQ(job.Added.size(), 1u) << ::testing::PrintToString(job.Added);
  EXPECT_EQ(job.Added[0].FileName, m.Path("Real/A/01 song.flac"));
  std::vector<std::pair<QString, int>> skipped = job.SkippedBy;
  std::sort(skipped.begin(), skipped.end());
  EXPECT_EQ(skipped, (std::vector<std::pair<QString, int>>{
                         {"already in the library", 1}, {"not a regular file", 1}, {"not audio", 1}}));
  QStringList failures;
  for (const TImportFailure &f : job.Unreadable)
    failures << QFileInfo(f.Path).fileName() + ": " + f.Reason;
  failures.sort();
  EXPECT_EQ(failures, QStringList({"dangling.mp3: a link to nothing", "empty.flac: its audio cannot be decoded",
                                   "words.mp3: not an audio file of a known format"}));
  EXPECT_EQ(job.Seen(), 7) << "the eight names of the folder, one of them a second name of a file";

  // A path the library holds under the link's spelling is skipped too.
  TImportJob again({m.Path("Real/A/01 song.flac")}, [&](const QString &k) { return k == m.Path("Link/A/01 song.flac"); },
                   {m.Path("Link/A/01 song.flac")});
  again.Run();
  EXPECT_TRUE(again.Added.empty());
}

// A folder of the general decoder's formats, each tagged as its container
// keeps tags, comes in with its artist, album, title and track; one that is
// protected, or a text named like a song, is listed with its reason.
TEST(ImportJob, EveryFormatComesInWithItsTags) {
  TMusic m;
  WriteWav(m.Path("source.wav"), TSine{0.5}, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  QDir().mkpath(m.Path("In"));
  const struct {
    const char *name;
    QStringList codec;
  } formats[] = {
      {"aac.m4a", {"-c:a", "aac"}}, {"alac.m4a", {"-c:a", "alac"}}, {"vorbis.ogg", {"-c:a", "libvorbis"}},
      {"song.opus", {"-c:a", "libopus"}}, {"song.wv", {"-c:a", "wavpack"}},
      {"song.aiff", {"-write_id3v2", "1"}}, {"song.wma", {"-c:a", "wmav2"}},
  };
  std::vector<TImportedSong> expected;
  int track = 0;
  for (const auto &f : formats) {
    ++track;
    const QString title = QString("Title of %1").arg(f.name);
    ASSERT_TRUE(FfmpegEncode(m.Path("source.wav"), m.Path(QString("In/") + f.name),
                             f.codec + QStringList{"-metadata", "title=" + title, "-metadata", "artist=Glasshouse",
                                                   "-metadata", "album=Rooms", "-metadata",
                                                   "track=" + QString::number(track)}))
        << f.name;
    expected.push_back({m.Path(QString("In/") + f.name), "Glasshouse", "Rooms", title, track, 0, 0, 1}); // half a second
  }
  QByteArray drm = ReadBytes(m.Path("In/aac.m4a"));
  drm.replace(drm.indexOf("mp4a"), 4, "drms");
  m.Write("In/bought.m4p", drm);
  m.Write("In/notes.m4a", "just some words\n");
  TImportJob job({m.Path("In")}, nullptr);
  job.Run();
  std::sort(job.Added.begin(), job.Added.end(), [](const auto &a, const auto &b) { return a.FileName < b.FileName; });
  std::sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) { return a.FileName < b.FileName; });
  EXPECT_EQ(job.Added, expected);
  QStringList failures;
  for (const TImportFailure &f : job.Unreadable)
    failures << QFileInfo(f.Path).fileName() + ": " + f.Reason;
  failures.sort();
  EXPECT_EQ(failures, QStringList({"bought.m4p: protected (DRM): it cannot be decoded",
                                   "notes.m4a: not an audio file of a known format"}));
}

// Names the library would not read back as themselves are refused with a
// reason, so no later import adds them again: a last blank or control byte,
// which its reading rules trim, and a NUL from a message or a URL, where the
// system would take the name cut there.
TEST(ImportJob, NamesTheLibraryCannotKeepAreRefusedWithAReason) {
  TMusic m;
  m.Write("X/trail.mp3 ", TagFixture::Wav());
  m.Write("X/tab.mp3\t", TagFixture::Wav());
  m.Write("X/kept.wav", TagFixture::Wav());
  m.Write("Y/real.wav", TagFixture::Wav());
  const QString nul(QChar(0));
  TImportJob job({m.Path("X"), m.Path("Y/real.wav") + nul + "junk", m.Path("Y") + nul}, {});
  job.Run();
  ASSERT_EQ(job.Added.size(), 1u);
  EXPECT_EQ(job.Added[0].FileName, m.Path("X/kept.wav"));
  QStringList failures;
  for (const TImportFailure &f : job.Unreadable)
    failures << QFileInfo(f.Path).fileName() + ": " + f.Reason;
  failures.sort();
  EXPECT_EQ(failures, QStringList({"Y" + nul + ": its name holds a NUL byte",
                                   "real.wav" + nul + "junk: its name holds a NUL byte",
                                   "tab.mp3\t: its name ends in a blank or a control character",
                                   "trail.mp3 : its name ends in a blank or a control character"}));
}

// A FLAC is a song only with its metadata whole: "fLaC" alone, or a file cut
// inside its metadata, is listed as damaged, not taken.
TEST(ImportJob, AFlacWithoutWholeMetadataIsNoSong) {
  TMusic m;
  const QByteArray flac = TagFixture::Flac({{"TITLE", "Whole"}});
  m.Write("F/whole.flac", flac);
  m.Write("F/magic.flac", "fLaC");
  m.Write("F/cut.flac", flac.left(30)); // inside the STREAMINFO block
  TImportJob job({m.Path("F")}, {});
  job.Run();
  ASSERT_EQ(job.Added.size(), 1u);
  EXPECT_EQ(job.Added[0].Title, "Whole");
  QStringList failures;
  for (const TImportFailure &f : job.Unreadable)
    failures << QFileInfo(f.Path).fileName() + ": " + f.Reason;
  failures.sort();
  EXPECT_EQ(failures, QStringList({"cut.flac: damaged or cut short", "magic.flac: damaged or cut short"}));
}

// Folders deeper than a path the system takes (PATH_MAX) are listed with the
// reason, not passed over in silence.
TEST(ImportJob, FoldersDeeperThanAPathCanReachAreListed) {
  TMusic m;
  m.Write("Deep/top.wav", TagFixture::Wav());
  const QByteArray top = QFile::encodeName(m.Path("Deep"));
  const int fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  int at = fd;
  const QByteArray part(200, 'd');
  for (int level = 0; level < 25; ++level) { // 5,000 bytes and more below Deep
    ASSERT_EQ(::mkdirat(at, part.constData(), 0700), 0);
    const int next = ::openat(at, part.constData(), O_RDONLY | O_DIRECTORY);
    ::close(at);
    at = next;
    ASSERT_GE(at, 0);
  }
  ::close(at);
  TImportJob job({m.Path("Deep")}, {});
  job.Run();
  EXPECT_EQ(job.Added.size(), 1u);
  ASSERT_FALSE(job.Unreadable.empty());
  EXPECT_EQ(job.Unreadable[0].Reason, "cannot be reached: File name too long");
  QProcess::execute("rm", {"-rf", m.Path("Deep")}); // deeper than the temporary folder's own removal goes
}

TEST(ImportJob, CancelKeepsWhatWasRead) {
  TMusic m;
  for (int i = 0; i < 60; ++i)
    m.Write(QString("Artist/Album/%1.mp3").arg(i, 2, 10, QChar('0')), TagFixture::Mp3Audio());
  TImportJob job({m.dir.path()}, nullptr);
  job.OnRead = [&job](int done) {
    if (done == 5)
      job.Cancel();
  };
  job.Run();
  EXPECT_TRUE(job.Cancelled());
  EXPECT_GE(job.Added.size(), 5u);
  EXPECT_LT(job.Added.size(), 60u);
  for (const TImportedSong &s : job.Added)
    EXPECT_EQ(s.Artist, "Artist");
}

class Import : public ::testing::Test {
protected:
  TScriptedPrompts prompts;
  TTestModules mods;
  TMusic music;
  QString Log() const {
    return ListMgr->ImportWindow() ? ListMgr->ImportWindow()->Memo->toPlainText() : QString();
  }
};

TEST_F(Import, AddsNewSongsOnceSavesAndExpandsTheirArtists) {
  ListMgr->SaveSong(music.Path("Glasshouse/Rooms/edited.mp3"), "My Artist", "My Album", "My Title");
  ListMgr->SaveSong("/elsewhere/other.mp3", "Other", "Album", "Song");
  music.Write("Glasshouse/Rooms/edited.mp3", TagFixture::TaggedMp3("Tag Title", "Tag Artist", "Tag Album"));
  music.Write("Glasshouse/Rooms/03 new.mp3", TagFixture::TaggedMp3("New", "", ""));
  music.Write("Glasshouse/Rooms/bad.mp3", "garbage");

  ListMgr->ImportPaths({music.dir.path()});
  ASSERT_TRUE(ListMgr->ImportWindow());
  EXPECT_TRUE(Log().contains("Unreadable: " + music.Path("Glasshouse/Rooms/bad.mp3") + " (not an audio file of a known format)"));
  EXPECT_TRUE(Log().endsWith("1 added, 1 skipped (1 already in the library), 1 unreadable")) << Log().toStdString();
  const QByteArray saved = mods.temp.ReadFile("deflist.dat");
  EXPECT_EQ(saved, Song(music.Path("Glasshouse/Rooms/edited.mp3"), "My Artist", "My Album", "My Title") +
                       Song("/elsewhere/other.mp3", "Other", "Album", "Song") +
                       Record(music.Path("Glasshouse/Rooms/03 new.mp3"),
                              {{"Artist", "Glasshouse"}, {"Album", "Rooms"}, {"Title", "New"}, {"Track", "3"}}));
  QTreeWidget *tree = frmMain->Tree;
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(tree->topLevelItem(i)->isExpanded(), tree->topLevelItem(i)->text(0) == "Glasshouse");

  // The same folder again adds nothing and leaves the file as it was.
  ListMgr->ImportPaths({music.dir.path()});
  EXPECT_TRUE(Log().endsWith("0 added, 2 skipped (2 already in the library), 1 unreadable")) << Log().toStdString();
  EXPECT_EQ(mods.temp.ReadFile("deflist.dat"), saved);
  ListMgr->ImportWindow()->ButCancel->click();
  EXPECT_TRUE(WaitFor(1000, [] { return !ListMgr->ImportWindow(); }));
}

TEST_F(Import, AFewSongsGoIntoALargerTreeInPlaceKeepingWhatWasExpanded) {
  QList<aSongFile> others;
  for (int i = 0; i < 20; ++i)
    others.append({QString("/elsewhere/%1.mp3").arg(i), QString("Album %1").arg(i % 3), QString("Song %1").arg(i)});
  ListMgr->SaveSongs("Other", others);
  QTreeWidget *tree = frmMain->Tree;
  tree->topLevelItem(0)->setExpanded(true);
  QTreeWidgetItem *kept = tree->topLevelItem(0);
  music.Write("Copper/First/a.mp3", TagFixture::Mp3Audio());
  music.Write("Other/Album 1/b.mp3", TagFixture::Mp3Audio());

  ListMgr->ImportPaths({music.dir.path()});
  EXPECT_TRUE(Log().endsWith("2 added, 0 skipped, 0 unreadable")) << Log().toStdString();
  const QStringList inPlace = TreeLines(tree);
  EXPECT_EQ(tree->topLevelItem(1), kept) << "the old nodes stay";
  EXPECT_TRUE(kept->isExpanded());
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded()) << "the new artist";
  ListMgr->FillTree();
  EXPECT_EQ(inPlace, TreeLines(tree)) << "as a tree built anew";
}

TEST_F(Import, TheFilesMenuImportsThePickedFolder) {
  music.Write("Glasshouse/Rooms/one.mp3", TagFixture::Mp3Audio());
  prompts.folderAnswers = {QString(), music.Path("Glasshouse")};
  frmMain->ActionImportFolder->trigger(); // cancelled: nothing happens
  EXPECT_FALSE(ListMgr->ImportWindow());
  frmMain->ActionImportFolder->trigger();
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[1].kind, "folder");
  ASSERT_TRUE(ListMgr->ImportWindow());
  EXPECT_TRUE(Log().endsWith("1 added, 0 skipped, 0 unreadable")) << Log().toStdString();
  EXPECT_EQ(mods.temp.ReadFile("deflist.dat"), Song(music.Path("Glasshouse/Rooms/one.mp3"), "Glasshouse", "Rooms", "one"));
}

// Sets an environment variable while it lives.
struct TEnv {
  QByteArray name, old;
  bool had;
  TEnv(const char *n, const QString &value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {
    qputenv(n, value.toUtf8());
  }
  ~TEnv() { had ? qputenv(name, old) : qunsetenv(name); }
};

TEST_F(Import, TheFolderPickerStartsInTheMusicFolderThenInTheFolderImportedLast) {
  QDir().mkpath(music.Path("home"));
  QDir().mkpath(music.Path("config"));
  QDir().mkpath(music.Path("Tunes"));
  music.Write("config/user-dirs.dirs", QString("XDG_MUSIC_DIR=\"%1\"\n").arg(music.Path("Tunes")).toUtf8());
  music.Write("Picked/a.mp3", TagFixture::Mp3Audio());
  const TEnv home("HOME", music.Path("home")), config("XDG_CONFIG_HOME", music.Path("config"));
  const auto startOfNextPick = [&](const QString &answer) {
    prompts.folderAnswers = {answer};
    frmMain->ActionImportFolder->trigger();
    return prompts.shown.back().text;
  };
  EXPECT_EQ(startOfNextPick(QString()), music.Path("Tunes"));
  QDir(music.Path("Tunes")).removeRecursively();
  EXPECT_EQ(startOfNextPick(QString()), music.Path("home")) << "without a music folder";
  EXPECT_EQ(startOfNextPick(music.Path("Picked")), music.Path("home"));
  ASSERT_TRUE(ListMgr->ImportWindow());
  EXPECT_EQ(startOfNextPick(QString()), music.Path("Picked")) << "the last folder imported";
}

// A disk full when an import is saved: the program says why and goes on, the
// old file whole and the songs in the library, until the user has made room
// and asks to save again.
TEST_F(Import, AFailedSaveKeepsTheSongsAndTheFileAndSavesWhenAsked) {
  ListMgr->SaveSong("/elsewhere/other.mp3", "Other", "Album", "Song");
  const QByteArray before = mods.temp.ReadFile("deflist.dat");
  for (int i = 0; i < 20; ++i)
    music.Write(QString("Glasshouse/Rooms/%1.mp3").arg(i), TagFixture::TaggedMp3("New", "", ""));
  std::optional<TFileSizeLimit> fullDisk;
  fullDisk.emplace(qsizetype(before.size()) + 16);
  prompts.boxAnswers = {TPrompts::AnsOk, TPrompts::AnsOk};
  QStringList texts;
  prompts.whileBoxShows = [&] {
    texts << prompts.shown.back().text;
    if (texts.size() == 2)
      fullDisk.reset(); // room made before the second try
  };
  ListMgr->ImportPaths({music.dir.path()});
  fullDisk.reset();
  ASSERT_EQ(prompts.BoxCaptions(), (QStringList{"Library Not Saved", "Library Not Saved"}));
  EXPECT_TRUE(texts[0].contains("File too large")) << texts[0].toStdString();
  EXPECT_FALSE(frmMain->Terminating());
  EXPECT_EQ(ListMgr->ListIni.SectionCount(), 21);
  TListStore saved;
  saved.SetFileName(ListMgr->ListFile);
  saved.Reload();
  EXPECT_EQ(saved.SectionCount(), 21) << "saved at the second try";

  // Cancel leaves the file as it was, and the songs in the library.
  music.Write("Glasshouse/Rooms/later.mp3", TagFixture::TaggedMp3("Later", "", ""));
  const QByteArray kept = mods.temp.ReadFile("deflist.dat");
  prompts.whileBoxShows = nullptr;
  prompts.boxAnswers = {TPrompts::AnsCancel};
  {
    TFileSizeLimit stillFull(qsizetype(kept.size()) + 16);
    ListMgr->ImportPaths({music.dir.path()});
  }
  EXPECT_EQ(prompts.BoxCaptions().size(), 3);
  EXPECT_EQ(mods.temp.ReadFile("deflist.dat"), kept);
  EXPECT_EQ(ListMgr->ListIni.SectionCount(), 22);
}

TEST_F(Import, FilesAndFoldersDroppedOnTheWindowAreImported) {
  music.Write("A/B/folder song.mp3", TagFixture::TaggedMp3("In Folder", "", ""));
  music.Write("loose.wav", TagFixture::Wav());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(music.Path("A")), QUrl::fromLocalFile(music.Path("loose.wav")),
                QUrl("https://example.org/remote.mp3")});
  const QPoint at = frmMain->Tree->geometry().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frmMain, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frmMain, &drop);
  ASSERT_TRUE(WaitFor(5000, [&] { return Log().contains("added"); }));
  EXPECT_TRUE(Log().endsWith("2 added, 0 skipped, 0 unreadable")) << Log().toStdString();
  EXPECT_EQ(ListMgr->ListIni.ReadString(music.Path("A/B/folder song.mp3"), "Title"), "In Folder");
  EXPECT_EQ(ListMgr->ListIni.ReadString(music.Path("loose.wav"), "Album"), QFileInfo(music.dir.path()).fileName());

  // A %00 in a URL is a NUL in its path: refused, not the file cut there.
  QMimeData nul;
  nul.setUrls({QUrl("file://" + music.Path("loose.wav") + "%00.mp3")});
  QDragEnterEvent enterNul(at, Qt::CopyAction, &nul, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frmMain, &enterNul);
  QDropEvent dropNul(QPointF(at), Qt::CopyAction, &nul, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frmMain, &dropNul);
  ASSERT_TRUE(WaitFor(5000, [&] { return Log().contains("its name holds a NUL byte"); })) << Log().toStdString();
  EXPECT_TRUE(Log().contains("Unreadable: " + music.Path("loose.wav") + "\\0.mp3 (its name holds a NUL byte)"));
  EXPECT_TRUE(Log().endsWith("0 added, 0 skipped, 1 unreadable")) << Log().toStdString();

  // A name of tens of thousands of characters (an import message may hold
  // hundreds) is logged by its two ends: the memo would take seconds a line.
  const QString longName = music.Path("") + QString(60000, 'n') + ".mp3";
  ListMgr->ImportPaths({longName});
  ASSERT_TRUE(WaitFor(5000, [&] { return Log().contains("1 unreadable"); })) << Log().left(400).toStdString();
  const QString line = Log().split(QChar(10)).filter("Unreadable: ").last();
  EXPECT_LT(line.size(), 500);
  EXPECT_TRUE(line.startsWith("Unreadable: " + longName.left(160) + QString::fromUtf8("\u2026("))) << line.left(300).toStdString();
  EXPECT_TRUE(line.endsWith(longName.right(160) + " (File name too long)")) << line.right(300).toStdString();

  QMimeData text;
  text.setText("no files");
  QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frmMain, &refused);
  EXPECT_FALSE(refused.isAccepted());
}

} // namespace
