// The library manager: the tree it builds, the lists it gives, its deletes
// and saves, its settings copies and the folder picker.
#include <QDir>
#include <QFile>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LibraryFixtures.h"
#include "TestHelpers.h"
#include "app/Main.h"
#include "library/Playlist.h"
#include "platform/base/Collate.h"
#include "settings/Regdata.h"

namespace {

struct Library : ::testing::Test {
  TTestModules m;
  void Load(const QByteArray &bytes) {
    m.temp.WriteFile("deflist.dat", bytes);
    ListMgr->OpenList(ListMgr->ListFile);
  }
  QByteArray File() const { return m.temp.ReadFile("deflist.dat"); }
  QStringList Tree() const { return TreeLines(frmMain->Tree); }
};

TEST_F(Library, TreePlacesEachSongUnderItsOwnArtistAndAlbum) {
  Load(Song("/m/1.mp3", "Glasshouse", "Glasshouse", "One") +
       Song("/m/2.WaV", "Glasshouse", "Glasshouse", "Two") +
       Song("/m/3.mp3", "A", "B", "Three") + Song("/m/4", "B", "Other", "Four") +
       Song("/m/5.mp3", "GLASSHOUSE", "X", "One") + Song("/m/6.mp3", "A", "B", "One") +
       "[/m/7.wav]\r\nTitle=No artist\r\n\r\n");
  EXPECT_EQ(Tree(), (QStringList{
                        "",
                        "  ",
                        "    No artist </m/7.wav 1>",
                        "A",
                        "  B",
                        "    One </m/6.mp3 2>",
                        "    Three </m/3.mp3 2>",
                        "B",
                        "  Other",
                        "    Four </m/4 2>",
                        "Glasshouse",
                        "  Glasshouse",
                        "    One </m/1.mp3 2>",
                        "    Two </m/2.WaV 1>",
                        "GLASSHOUSE",
                        "  X",
                        "    One </m/5.mp3 2>",
                    }));
  for (int i = 0; i < frmMain->Tree->topLevelItemCount(); ++i)
    EXPECT_FALSE(frmMain->Tree->topLevelItem(i)->isExpanded());
}

// Album artists, compilations, tracks and discs: where songs go and in
// which order; records without those lines keep the title order.
TEST_F(Library, AlbumsGoUnderTheirAlbumArtistInTrackOrder) {
  using L = std::vector<std::pair<QString, QString>>;
  struct Case {
    const char *name;
    QByteArray file;
    QStringList tree;
  } cases[] = {
      {"tracks before titles, discs together, disc 1 first",
       Record("/m/d2t1.mp3", L{{"Artist", "Quill"}, {"Album", "Set"}, {"Title", "Alpha"}, {"Track", "1"}, {"Disc", "2"}}) +
           Record("/m/d1t2.mp3", L{{"Artist", "Quill"}, {"Album", "Set"}, {"Title", "Beta"}, {"Track", "2"}, {"Disc", "1"}}) +
           Record("/m/none.mp3", L{{"Artist", "Quill"}, {"Album", "Set"}, {"Title", "Aardvark"}}) +
           Record("/m/t10.mp3", L{{"Artist", "Quill"}, {"Album", "Set"}, {"Title", "Gamma"}, {"Track", "10/12"}}) +
           Record("/m/d1t1.mp3", L{{"Artist", "Quill"}, {"Album", "Set"}, {"Title", "Zulu"}, {"Track", "1"}, {"Disc", "1"}}) +
           Record("/m/bad.mp3", L{{"Artist", "Quill"}, {"Album", "Set"}, {"Title", "Bad number"}, {"Track", "x"}}),
       {"Quill", "  Set", "    Zulu </m/d1t1.mp3 2>", "    Beta </m/d1t2.mp3 2>", "    Gamma </m/t10.mp3 2>",
        "    Alpha </m/d2t1.mp3 2>", "    Aardvark </m/none.mp3 2>", "    Bad number </m/bad.mp3 2>"}},
      {"an album artist gathers a compilation; other artists show beside the title",
       Record("/m/c1.mp3", L{{"Artist", "Copper"}, {"Album", "Hits"}, {"Title", "Glow"}, {"Track", "2"},
                             {"AlbumArtist", "Various Artists"}}) +
           Record("/m/c2.mp3", L{{"Artist", "Marble"}, {"Album", "Hits"}, {"Title", "Stone"}, {"Track", "1"},
                                 {"AlbumArtist", "Various Artists"}}) +
           Record("/m/own.mp3", L{{"Artist", "Copper"}, {"Album", "Own"}, {"Title", "Lamp"}, {"AlbumArtist", "Copper"}}) +
           Song("/m/plain.mp3", "Copper", "Own", "Wick"),
       {"Copper", "  Own", "    Lamp </m/own.mp3 2>", "    Wick </m/plain.mp3 2>", "Various Artists", "  Hits",
        "    Stone — Marble </m/c2.mp3 2>", "    Glow — Copper </m/c1.mp3 2>"}},
      {"no album artist, or an empty one: the artist",
       Record("/m/e.mp3", L{{"Artist", "Solo"}, {"Album", "A"}, {"Title", "T"}, {"AlbumArtist", ""}}) +
           Record("/m/n.mp3", L{{"Album", "A"}, {"Title", "Nameless"}, {"AlbumArtist", "Solo"}}),
       {"Solo", "  A", "    Nameless </m/n.mp3 2>", "    T </m/e.mp3 2>"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.file);
    EXPECT_EQ(Tree(), c.tree);
  }
}

TEST_F(Library, DeletesAndListsGoByTheTreesArtist) {
  using L = std::vector<std::pair<QString, QString>>;
  Load(Record("/m/c1.mp3", L{{"Artist", "Copper"}, {"Album", "Hits"}, {"Title", "Glow"}, {"AlbumArtist", "Various Artists"}}) +
       Record("/m/c2.mp3", L{{"Artist", "Marble"}, {"Album", "Hits"}, {"Title", "Stone"}, {"AlbumArtist", "Various Artists"}}) +
       Song("/m/own.mp3", "Copper", "Hits", "Lamp"));
  EXPECT_EQ(ListMgr->GetArtists(), "Copper\r\nVarious Artists\r\n");
  EXPECT_EQ(ListMgr->GetAlbums("Various Artists"), "Hits\r\n");
  ListMgr->DeleteAlbum("Various Artists", "Hits");
  EXPECT_EQ(Tree(), (QStringList{"Copper", "  Hits", "    Lamp </m/own.mp3 2>"}));
  Load(File() + Record("/m/c3.mp3", L{{"Artist", "Copper"}, {"Album", "B"}, {"Title", "X"}, {"AlbumArtist", "Various Artists"}}));
  ListMgr->DeleteArtist("Various Artists");
  EXPECT_EQ(Tree(), (QStringList{"Copper", "  Hits", "    Lamp </m/own.mp3 2>"}));
}

TEST_F(Library, TreeOrderIsTheLocaleWordOrderWithSmallLettersFirst) {
  const QStringList artists = {"Zed", "banana", "apple", "Banana", "BANANA", "Émile", "cherry", "10 Years", "2 Unlimited"};
  QByteArray file;
  for (int i = 0; i < artists.size(); ++i)
    file += Song(QString("/m/%1.mp3").arg(i), artists[i], "Al", "T");
  Load(file);
  QStringList top;
  for (int i = 0; i < frmMain->Tree->topLevelItemCount(); ++i)
    top << frmMain->Tree->topLevelItem(i)->text(0);
  EXPECT_EQ(top, (QStringList{"10 Years", "2 Unlimited", "apple", "banana", "Banana", "BANANA",
                              "cherry", "Émile", "Zed"}));
}

TEST_F(Library, ALibraryBuiltInManyPartsIsInTreeOrder) {
  // Large enough to be read and built in several parts: the parts' artists
  // must come together in one order, as one sorted pass would place them,
  // also where one artist's text comes from several pieces of the file and
  // where a path repeats in another part.
  struct Rec {
    QString path, artist, album, title;
  };
  const QStringList spellings = {"band %1", "Band %1", "BAND %1", "Émile %1"};
  std::vector<Rec> recs;
  QByteArray file;
  for (uint i = 0; i < 12000; ++i) {
    const uint r = i * 2654435761u;
    Rec rec{QString("/m/%1.mp3").arg(i % 1999 == 1998 ? i / 3 : i), spellings[int(r >> 30)].arg(r >> 8 & 63),
            QString("Al %1").arg(r >> 16 & 3), QString("T %1").arg(r >> 20 & 7)};
    file += Song(rec.path, rec.artist, rec.album, rec.title);
    recs.push_back(rec);
  }
  Load(file);
  // A repeated path shows the values of its last record.
  QHash<QString, Rec> last;
  for (const Rec &rec : recs)
    last[rec.path] = rec;
  for (Rec &rec : recs)
    rec = last[rec.path];
  std::stable_sort(recs.begin(), recs.end(), [](const Rec &a, const Rec &b) {
    if (const int c = CollateCompare(a.artist, b.artist))
      return c < 0;
    if (const int c = CollateCompare(a.album, b.album))
      return c < 0;
    return CollateCompare(a.title, b.title) < 0;
  });
  QStringList want;
  for (size_t i = 0; i < recs.size(); ++i) {
    const bool newArtist = i == 0 || recs[i].artist != recs[i - 1].artist;
    if (newArtist)
      want << recs[i].artist;
    if (newArtist || recs[i].album != recs[i - 1].album)
      want << "  " + recs[i].album;
    want << QString("    %1 <%2 2>").arg(recs[i].title, recs[i].path);
  }
  EXPECT_EQ(Tree(), want);
}

TEST_F(Library, RepeatedPathsShowTheLaterValuesAndDeleteOneAtATime) {
  Load(Song("/m/x.mp3", "Early", "E", "Old") + Song("/m/x.mp3", "Late", "L", "New"));
  EXPECT_EQ(Tree(), (QStringList{"Late", "  L", "    New </m/x.mp3 2>", "    New </m/x.mp3 2>"}))
      << "both nodes, both with the later values";
  ListMgr->SaveSong("/m/x.mp3", "Late", "L", "Newer");
  EXPECT_EQ(File(), Song("/m/x.mp3", "Early", "E", "Old") + Song("/m/x.mp3", "Late", "L", "Newer"))
      << "the later record is overwritten in place";
  ListMgr->DeleteSong("/m/x.mp3");
  EXPECT_EQ(Tree(), (QStringList{"Early", "  E", "    Old </m/x.mp3 2>"}));
  ListMgr->DeleteSong("/m/x.mp3");
  EXPECT_EQ(File(), "") << "deleting the last song leaves an empty file";
  EXPECT_TRUE(Tree().isEmpty());
}

TEST_F(Library, PathsThatDifferInLetterCaseAreTwoSongs) {
  ListMgr->SaveSong("/m/Song.mp3", "A", "B", "First");
  ListMgr->SaveSong("/m/song.mp3", "A", "B", "Second");
  EXPECT_EQ(File(), Song("/m/Song.mp3", "A", "B", "First") + Song("/m/song.mp3", "A", "B", "Second"));
  EXPECT_EQ(Tree(), (QStringList{"A", "  B", "    First </m/Song.mp3 2>", "    Second </m/song.mp3 2>"}));
  ListMgr->DeleteSong("/m/SONG.mp3");
  ListMgr->DeleteSong("/m/song.mp3");
  EXPECT_EQ(File(), Song("/m/Song.mp3", "A", "B", "First"));
}

TEST(LibraryStart, TheLibraryReadWhileStartingIsTheFileAsItIsWhenOpened) {
  TTempProgramDir dir;
  dir.WriteFile("deflist.dat", Song("/m/a.mp3", "A", "B", "a"));
  QTreeWidget tree;
  {
    TListMgr mgr(dir.AppPath());
    mgr.Tree = &tree;
    mgr.OpenList(mgr.ListFile);
    EXPECT_EQ(TreeLines(&tree), (QStringList{"A", "  B", "    a </m/a.mp3 2>"}));
  }
  {
    TListMgr mgr(dir.AppPath());
    mgr.Tree = &tree;
    mgr.WaitForStartRead();
    dir.WriteFile("deflist.dat", Song("/m/a.mp3", "A", "B", "a") + Song("/m/c.mp3", "C", "D", "c"));
    mgr.OpenList(mgr.ListFile);
    EXPECT_EQ(TreeLines(&tree), (QStringList{"A", "  B", "    a </m/a.mp3 2>", "C", "  D", "    c </m/c.mp3 2>"}))
        << "changed after the start began";
  }
  {
    TListMgr mgr(dir.AppPath());
    mgr.Tree = &tree;
    dir.WriteFile("other.dat", Song("/m/o.mp3", "O", "P", "o"));
    mgr.OpenList(dir.Path("other.dat"));
    EXPECT_EQ(TreeLines(&tree), (QStringList{"O", "  P", "    o </m/o.mp3 2>"}));
    mgr.SaveSong("/m/n.mp3", "O", "P", "n");
    EXPECT_EQ(dir.ReadFile("other.dat"), Song("/m/o.mp3", "O", "P", "o") + Song("/m/n.mp3", "O", "P", "n"));
  }
}

// The real start: the read begins before any manager exists, and the window
// is shown before the tree is filled.
TEST(LibraryStart, ADeferredOpenFillsTheTreeLaterAndNothingUsesAnEmptyLibrary) {
  TTempProgramDir dir;
  const QByteArray a = Song("/m/a.mp3", "A", "B", "a");
  dir.WriteFile("deflist.dat", a);
  QTreeWidget tree;
  for (const bool readAhead : {false, true}) {
    SCOPED_TRACE(readAhead ? "read ahead" : "read by the manager");
    tree.clear();
    if (readAhead)
      TListMgr::ReadAhead(dir.AppPath());
    TListMgr mgr(dir.AppPath());
    mgr.Tree = &tree;
    mgr.DeferFirstOpen();
    mgr.OpenList(mgr.ListFile);
    EXPECT_EQ(tree.topLevelItemCount(), 0) << "not yet";
    mgr.FinishOpen();
    EXPECT_EQ(TreeLines(&tree), (QStringList{"A", "  B", "    a </m/a.mp3 2>"}));
    mgr.FinishOpen();
    EXPECT_EQ(tree.topLevelItemCount(), 1) << "once";
  }
  // A change before the open is finished finishes it first: saved over an
  // empty store, it would lose the library.
  tree.clear();
  TListMgr mgr(dir.AppPath());
  mgr.Tree = &tree;
  mgr.DeferFirstOpen();
  mgr.OpenList(mgr.ListFile);
  mgr.SaveSong("/m/n.mp3", "A", "B", "n");
  EXPECT_EQ(dir.ReadFile("deflist.dat"), a + Song("/m/n.mp3", "A", "B", "n"));
  EXPECT_EQ(TreeLines(&tree), (QStringList{"A", "  B", "    a </m/a.mp3 2>", "    n </m/n.mp3 2>"}));
  // A read ahead for another folder is not taken.
  TTempProgramDir other;
  other.WriteFile("deflist.dat", Song("/m/o.mp3", "O", "P", "o"));
  TListMgr::ReadAhead(other.AppPath());
  TListMgr mine(dir.AppPath());
  tree.clear();
  mine.Tree = &tree;
  mine.OpenList(mine.ListFile);
  EXPECT_EQ(tree.topLevelItem(0)->text(0), "A");
}

TEST(LibraryStart, AFileThatIsNoRegularFileIsRefusedAndLeftAlone) {
  TTempProgramDir dir;
  const QString file = dir.Path("deflist.dat");
  ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
  TScriptedPrompts prompts;
  TTestModules m(dir.AppPath(), dir.SettingsFile());
  ASSERT_EQ(prompts.shown.size(), 1u) << "the start says why the library is empty";
  EXPECT_EQ(prompts.shown[0].icon, TPrompts::IconWarning);
  EXPECT_TRUE(prompts.shown[0].text.contains(file)) << prompts.shown[0].text.toStdString();
  EXPECT_EQ(frmMain->Tree->topLevelItemCount(), 0);
  EXPECT_THROW(ListMgr->SaveSong("/m/a.mp3", "A", "B", "T"), std::runtime_error);
  const QFileInfo still(file);
  EXPECT_TRUE(still.exists() && !still.isFile()) << "the pipe is never replaced";
}

TEST_F(Library, ArtistAndAlbumListsIgnoreCaseAndKeepTheFirstSpelling) {
  Load(Song("/1", "GLASSHOUSE", "Live", "t") + Song("/2", "Copper", "First", "t") +
       Song("/3", "Glasshouse", "Studio", "t") + Song("/4", "", "Nameless", "t") +
       Song("/5", "GLASSHOUSE", "live", "t") + Song("/6", "GLASSHOUSE", "", "t") +
       Song("/7", "GLASSHOUSE", "Acoustic", "t"));
  // Read off the tree, and off the records alone where there is no tree.
  for (QTreeWidget *tree : {frmMain->Tree, static_cast<QTreeWidget *>(nullptr)}) {
    SCOPED_TRACE(tree ? "tree" : "records");
    ListMgr->Tree = tree;
    EXPECT_EQ(ListMgr->GetArtists(), "Copper\r\nGLASSHOUSE\r\n");
    EXPECT_EQ(ListMgr->GetAlbums("GLASSHOUSE"), "Acoustic\r\nLive\r\n")
        << "the artist compares exactly; empty albums are left out";
    EXPECT_EQ(ListMgr->GetAlbums("Glasshouse"), "Studio\r\n");
    EXPECT_EQ(ListMgr->GetAlbums("Nobody"), "");
  }
  ListMgr->Tree = frmMain->Tree;
}

TEST_F(Library, DeletingAnAlbumKeepsOtherArtistsAlbumsOfThatName) {
  const QByteArray rest = Song("/2", "Copper", "Greatest Hits", "b") + Song("/3", "Quill", "Other", "c") +
                          Song("/5", "Quill", "greatest hits", "e");
  Load(Song("/1", "Quill", "Greatest Hits", "a") + rest + Song("/4", "Quill", "Greatest Hits", "d"));
  ListMgr->DeleteAlbum("Quill", "Greatest Hits");
  EXPECT_EQ(File(), rest);
  ListMgr->DeleteArtist("quill"); // letter case counts
  EXPECT_EQ(File(), rest);
  ListMgr->DeleteArtist("Quill");
  EXPECT_EQ(File(), Song("/2", "Copper", "Greatest Hits", "b"));
  EXPECT_EQ(Tree(), (QStringList{"Copper", "  Greatest Hits", "    b </2 2>"}));
}

TEST_F(Library, FirstSaveWritesTheWrittenFormAndKeepsUnreadLines) {
  Load("; my library\r\n"
       "[/m/a.mp3]\rartist = Copper\rNote=bought 2004\rAlbum=First\rtitle=Intro\rrating\r"
       "[/m/b.mp3]\nTitle=B\n");
  EXPECT_EQ(Tree(), (QStringList{"", "  ", "    B </m/b.mp3 2>", "Copper", "  First",
                                 "    Intro </m/a.mp3 2>"}))
      << "names are found in any letter case";
  ListMgr->SaveSong("/m/c.mp3", "Copper Lanterns", "First", "Intro ");
  EXPECT_EQ(File(), QByteArray("[/m/a.mp3]\r\nartist=Copper\r\nNote=bought 2004\r\nAlbum=First\r\n"
                               "title=Intro\r\nrating\r\n\r\n"
                               "[/m/b.mp3]\r\nTitle=B\r\n\r\n"
                               "[/m/c.mp3]\r\nArtist=Copper Lanterns\r\nAlbum=First\r\nTitle=Intro \r\n\r\n"));
  EXPECT_EQ(ListMgr->ListIni.ReadString("/m/c.mp3", "Title"), "Intro ")
      << "typed spaces stay until the next load";
}

TEST_F(Library, PastedLineBreaksAndNulsStayInsideTheirRecord) {
  ListMgr->SaveSong("/m/a\nb.mp3", "Copper\r\n[/x.mp3]", QString("Fi") + QChar(0) + "rst", "In\r\rtro");
  ListMgr->SaveSong("/m/c.mp3", "Quill", "Q", "c");
  const QByteArray written = Song("/m/a b.mp3", "Copper [/x.mp3]", "Fi rst", "In tro") +
                             Song("/m/c.mp3", "Quill", "Q", "c");
  EXPECT_EQ(File(), written);
  ListMgr->OpenList(ListMgr->ListFile);
  EXPECT_EQ(ListMgr->ListIni.ToBytes(), written) << "the same records after the next start";
}

TEST_F(Library, RemoveMissingSongsAsksWithTheCountAndKeepsWhatIsThere) {
  TScriptedPrompts prompts;
  m.temp.WriteFile("here.mp3", "x");
  QDir().mkpath(m.temp.Path("folder.mp3"));
  ASSERT_EQ(symlink("nowhere", QFile::encodeName(m.temp.Path("dangling.mp3")).constData()), 0);
  const QByteArray kept = Song(m.temp.Path("here.mp3"), "A", "B", "Here") + Song(m.temp.Path("folder.mp3"), "A", "B", "Folder");
  Load(Song(m.temp.Path("gone.mp3"), "A", "B", "Gone") + kept.left(kept.indexOf("\r\n\r\n") + 4) +
       Song(m.temp.Path("dangling.mp3"), "A", "B", "Dangling") + Song(m.temp.Path("gone.mp3"), "A", "B", "Again") +
       kept.mid(kept.indexOf("\r\n\r\n") + 4));
  const QByteArray before = File();
  prompts.boxAnswers = {TPrompts::AnsNo, TPrompts::AnsYes};
  frmMain->ActionRemoveMissing->trigger();
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, TListMgr::RemoveMissingQuestion(2)) << "a path named twice is one song";
  EXPECT_EQ(prompts.shown[0].text,
            "Remove the 2 songs whose files are missing from the library? The other songs stay as they are.");
  EXPECT_EQ(File(), before) << "No removes nothing";
  frmMain->ActionRemoveMissing->trigger();
  EXPECT_EQ(File(), kept);
  EXPECT_EQ(Tree(), (QStringList{"A", "  B", "    Folder </" + m.temp.Path("folder.mp3").mid(1) + " 2>",
                                 "    Here </" + m.temp.Path("here.mp3").mid(1) + " 2>"}));
  frmMain->ActionRemoveMissing->trigger();
  EXPECT_EQ(prompts.shown.back().icon, TPrompts::IconInformation) << "none missing: nothing to ask";
  EXPECT_EQ(File(), kept);
}

TEST_F(Library, AFailedSaveKeepsTheFileAndTheTree) {
  Load(Song("/a", "A", "B", "T"));
  const QByteArray before = File();
  {
    TFileSizeLimit fullDisk(64);
    EXPECT_THROW(ListMgr->SaveSong("/b", "New", "Album", "Song"), std::runtime_error);
  }
  EXPECT_EQ(File(), before);
  EXPECT_EQ(Tree(), (QStringList{"A", "  B", "    T </a 2>"})) << "the tree is not rebuilt";
}

TEST_F(Library, SettingsCopiesAndTheRipFolder) {
  EXPECT_TRUE(QDir(m.temp.Path("Ripped")).exists());
  EXPECT_EQ(ListMgr->RipPath, m.temp.Path("Ripped/"));
  EXPECT_EQ(ListMgr->Mp3, TMp3Choice());
  Reg->WriteBool("Settings", "MP3CRC", true);
  Reg->WriteBool("Settings", "MP3Private", true);
  Reg->WriteInteger("Settings", "MP3BitRate", 128);
  Reg->WriteString("Settings", "DefaultRip", "/elsewhere/");
  ListMgr->LoadSettings();
  EXPECT_EQ(ListMgr->Mp3, (TMp3Choice{128, true, false, true}));
  EXPECT_EQ(ListMgr->RipPath, "/elsewhere/");
  EXPECT_FALSE(QDir("/elsewhere").exists());
}

TEST_F(Library, FolderPicker) {
  struct TFolderPrompts : TScriptedPrompts {
    QStringList starts;
    QString BrowseForFolder(QWidget *w, const QString &caption, const QString &start) override {
      starts << start;
      return TScriptedPrompts::BrowseForFolder(w, caption, start);
    }
  } prompts;
  QDir().mkpath(m.temp.Path("rips/new"));
  prompts.folderAnswers = {m.temp.Path("rips/new/"), "", "/"};
  ASSERT_TRUE(ListMgr->BrowseForFolder("", "Select a folder to rip the tracks to..."));
  EXPECT_EQ(ListMgr->FolderPath, m.temp.Path("rips/new"));
  EXPECT_EQ(ListMgr->FolderName, "new");
  EXPECT_EQ(prompts.shown.back().caption, "Select a folder to rip the tracks to...");
  EXPECT_FALSE(ListMgr->BrowseForFolder("/tmp", "")) << "cancelled";
  EXPECT_EQ(ListMgr->FolderPath, m.temp.Path("rips/new"));
  ASSERT_TRUE(ListMgr->BrowseForFolder("/tmp", ""));
  EXPECT_EQ(ListMgr->FolderPath, "/");
  EXPECT_EQ(prompts.starts, (QStringList{m.temp.AppPath(), "/tmp", "/tmp"}))
      << "an empty start folder opens the program folder";
}

} // namespace
