// The add-songs and edit dialogs: their checks, the grid's prompts and the
// records they write.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "LibraryFixtures.h"
#include "TagFixtures.h"
#include "TestHelpers.h"
#include "app/Main.h"
#include "library/Addlist.h"
#include "library/Listedit.h"
#include "library/PathEdit.h"
#include "library/Playlist.h"
#include "library/SongNode.h"
#include "platform/tags/SongTags.h"
#include "platform/ui/PathShorten.h"

namespace {

struct Dialogs : ::testing::Test {
  TTestModules m;
  TScriptedPrompts prompts;
  void Load(const QByteArray &bytes) {
    m.temp.WriteFile("deflist.dat", bytes);
    ListMgr->OpenList(ListMgr->ListFile);
  }
  QByteArray File() const { return m.temp.ReadFile("deflist.dat"); }
  QStringList Items(QComboBox *box) const {
    QStringList l;
    for (int i = 0; i < box->count(); ++i)
      l << box->itemText(i);
    return l;
  }
};

TEST_F(Dialogs, AddNeedsBothArtistAndAlbum) {
  struct Case {
    const char *artist, *album;
    bool refused;
  } cases[] = {{"", "Album", true}, {"Artist", "", true}, {"", "", true}, {" ", " ", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("artist '") + c.artist + "' album '" + c.album + "'");
    prompts.shown.clear();
    TfrmAddToList d;
    d.show();
    d.ComboArtists->setEditText(c.artist);
    d.ComboAlbums->setEditText(c.album);
    d.SetFileText(0, "/m/a.mp3");
    d.Button1->click();
    EXPECT_EQ(d.isVisible(), c.refused);
    if (c.refused) {
      ASSERT_EQ(prompts.shown.size(), 1u);
      EXPECT_EQ(prompts.shown[0].caption, "Insufficient Data");
      EXPECT_EQ(prompts.shown[0].text, "You need to include both Artist and Album categories!");
      EXPECT_EQ(prompts.shown[0].icon, TPrompts::IconInformation);
      EXPECT_EQ(d.FileText(0), "/m/a.mp3") << "everything stays as it was";
      EXPECT_EQ(File(), "");
    } else {
      EXPECT_EQ(File(), Song("/m/a.mp3", " ", " ", "a.mp3"));
    }
  }
}

TEST_F(Dialogs, AddWritesOneRecordPerFilledRow) {
  TfrmAddToList d;
  d.show();
  prompts.fileAnswers = {{"/m/intro.mp3"}, {}, {"/m/b.mp3"}, {"/m/intro.mp3"}};
  prompts.inputAnswers = {"Intro", "", "Later"};
  d.EllipsisButton(0)->click();  // named Intro
  d.EllipsisButton(1)->click();  // file dialog cancelled: the row stays empty
  d.EllipsisButton(2)->click();  // name cleared: the file-name part
  d.EllipsisButton(4)->click();  // the same file again, lower down
  EXPECT_EQ(d.SongName(0), "Intro");
  EXPECT_EQ(d.SongName(1), " ");
  EXPECT_EQ(d.SongName(2), "b.mp3");
  EXPECT_EQ(prompts.shown[1].caption, "Song Name?");
  EXPECT_EQ(prompts.shown[1].text, "Please enter a song name for your playlist.");
  d.SetFileText(6, " /typed/path.wav"); // typed, kept as typed
  d.SetFileText(8, " \t ");
  d.ComboArtists->setEditText("Copper");
  d.ComboAlbums->setEditText("First");
  d.Button1->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(File(), Song("/m/intro.mp3", "Copper", "First", "Later") +
                        Song("/m/b.mp3", "Copper", "First", "b.mp3") +
                        Song(" /typed/path.wav", "Copper", "First", "path.wav"));
  EXPECT_EQ(TreeLines(frmMain->Tree),
            (QStringList{"Copper", "  First", "    b.mp3 </m/b.mp3 2>", "    Later </m/intro.mp3 2>",
                         "    path.wav < /typed/path.wav 1>"}));
}

TEST_F(Dialogs, APickedFileFillsWhatIsEmptyFromItsTags) {
  m.temp.WriteFile("tagged.mp3", TagFixture::TaggedMp3("Tag Title", "Tag Artist", "Tag Album"));
  m.temp.WriteFile("bare.mp3", TagFixture::Mp3Audio());
  const QString tagged = m.temp.Path("tagged.mp3"), bare = m.temp.Path("bare.mp3");
  // Every input box cancelled: each row's name is the box's default.
  {
    TfrmAddToList d;
    d.show();
    prompts.fileAnswers = {{tagged}, {bare}};
    d.EllipsisButton(0)->click();
    d.EllipsisButton(1)->click();
    EXPECT_EQ(d.SongName(0), "Tag Title");
    EXPECT_EQ(d.SongName(1), "bare.mp3");
    EXPECT_EQ(d.ComboArtists->currentText(), "Tag Artist");
    EXPECT_EQ(d.ComboAlbums->currentText(), "Tag Album");
    // A row already named keeps the file-name default, as before.
    prompts.fileAnswers = {{tagged}};
    d.EllipsisButton(1)->click();
    EXPECT_EQ(d.SongName(1), "tagged.mp3");
  }
  {
    TfrmAddToList d;
    d.show();
    d.ComboArtists->setEditText("Typed");
    prompts.fileAnswers = {{tagged}};
    d.EllipsisButton(0)->click();
    EXPECT_EQ(d.ComboArtists->currentText(), "Typed") << "what the user typed stays";
    EXPECT_EQ(d.ComboAlbums->currentText(), "Tag Album");
  }
}

TEST_F(Dialogs, APickedSongsRecordCarriesItsLengthAsTheImportGivesIt) {
  const QString song = m.temp.Path("three.wav");
  ASSERT_EQ(QProcess::execute("sox", {"-q", "-n", "-r", "44100", "-c", "2", "-b", "16", song,
                                      "synth", "3.2", "sine", "440"}),
            0);
  TfrmAddToList d;
  d.show();
  d.ComboArtists->setEditText("A");
  d.ComboAlbums->setEditText("B");
  prompts.fileAnswers = {{song}};
  d.EllipsisButton(0)->click();
  d.Button1->click();
  const TListSection *record = ListMgr->ListIni.Find(song);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(TListStore::Value(record, LineName::Length), "3") << "3.2 s, rounded";
}

TEST_F(Dialogs, AddWritesNothingWithoutFilesOrOnCancel) {
  {
    TfrmAddToList d;
    d.show();
    d.ComboArtists->setEditText("A");
    d.ComboAlbums->setEditText("B");
    d.Button1->click();
    EXPECT_FALSE(d.isVisible());
  }
  {
    TfrmAddToList d;
    d.show();
    d.ComboArtists->setEditText("A");
    d.ComboAlbums->setEditText("B");
    d.SetFileText(0, "/m/a.mp3");
    d.Button2->click();
  }
  EXPECT_FALSE(QFile::exists(ListMgr->ListFile));
}

TEST_F(Dialogs, SongNameCellsAreNeverSelected) {
  TfrmAddToList d;
  d.show();
  d.SetSongName(0, "First");
  WaitFor(100, [&] { return d.isActiveWindow(); });
  d.ListEditor->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(prompts.shown.empty()) << "tabbing into the grid asks for no name";
  d.ListEditor->setCurrentCell(3, 0); // a row without a name
  EXPECT_EQ(d.ListEditor->currentColumn(), 1);
  EXPECT_EQ(d.ListEditor->currentRow(), 3);
  EXPECT_TRUE(prompts.shown.empty());

  d.SetSongName(5, "Old");
  prompts.inputAnswers = {"New", QString(), ""};
  d.ListEditor->setCurrentCell(5, 0);
  EXPECT_EQ(d.SongName(5), "New");
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].caption, "Song Name?");
  EXPECT_EQ(d.ListEditor->currentColumn(), 1);
  EXPECT_FALSE(d.ListEditorSelectCell(0, 5)); // cancelled: the name stays
  EXPECT_EQ(d.SongName(5), "New");
  EXPECT_FALSE(d.ListEditorSelectCell(0, 5)); // cleared: the name empties
  EXPECT_EQ(d.SongName(5), "");
  EXPECT_TRUE(d.ListEditorSelectCell(1, 5));
}

TEST_F(Dialogs, AFileCellShowsThePathsEndAndTheCurrentCellIsMarked) {
  TfrmAddToList d;
  d.show();
  ASSERT_TRUE(WaitFor(1000, [&] { return d.isActiveWindow(); }));
  const QString longPath =
      "/home/someone/Music/Copper Lanterns and the Long Night Orchestra/First Album/01 - Intro.mp3";
  TPathEdit *cell = d.FileEdit(2);
  auto fits = [&] { return cell->fontMetrics().horizontalAdvance(cell->ShownText()) <= cell->width(); };

  d.SetFileText(2, longPath);
  EXPECT_TRUE(cell->ShownText().startsWith(QChar(0x2026)) && cell->ShownText().endsWith("/01 - Intro.mp3"))
      << cell->ShownText().toStdString();
  EXPECT_TRUE(fits());
  EXPECT_EQ(d.FileText(2), longPath) << "only shown shortened";
  // Typed into at the end, the end stays in view after the ellipsis.
  QTest::mouseClick(cell, Qt::LeftButton);
  QTest::keyClick(cell, Qt::Key_End);
  QTest::keyClicks(cell, "x");
  EXPECT_TRUE(cell->ShownText().startsWith(QChar(0x2026)) && cell->ShownText().endsWith("Intro.mp3x"));
  EXPECT_TRUE(fits());
  // Left with the cursor at the start, it shows the end again.
  QTest::keyClick(cell, Qt::Key_Home);
  d.Button2->setFocus();
  EXPECT_EQ(cell->cursorPosition(), cell->text().size());
  d.SetFileText(2, "/m/a.mp3");
  EXPECT_EQ(cell->ShownText(), "/m/a.mp3");

  auto marked = [&] {
    QList<int> rows;
    for (int row = 0; row < TfrmAddToList::RowCount; ++row)
      if (d.FileEdit(row)->hasFrame())
        rows << row;
    return rows;
  };
  EXPECT_EQ(marked(), QList<int>{2}) << "the cell typed into last";
  d.ListEditor->setCurrentCell(5, 0); // the name cell of an empty row
  EXPECT_EQ(marked(), QList<int>{5});
  EXPECT_TRUE(d.FileEdit(5)->hasFocus());
  QTest::mouseClick(d.FileEdit(9), Qt::LeftButton);
  EXPECT_EQ(d.ListEditor->currentRow(), 9) << "a click into a file cell makes it current";
  EXPECT_EQ(marked(), QList<int>{9});
}

TEST_F(Dialogs, ArtistChangeRefillsTheAlbumListAndKeepsTheAlbumText) {
  Load(Song("/1", "GLASSHOUSE", "Live", "t") + Song("/2", "Copper", "First", "t") +
       Song("/3", "Copper", "Second", "t"));
  bool seen = false;
  WhenShown<TfrmAddToList>(
      [&](TfrmAddToList *d) {
        EXPECT_EQ(Items(d->ComboArtists), (QStringList{"Copper", "GLASSHOUSE"}));
        EXPECT_EQ(Items(d->ComboAlbums), (QStringList{"First", "Second"}));
        EXPECT_EQ(d->ComboAlbums->currentText(), "Second");
        d->ComboArtists->setEditText("glasshouse");
        EXPECT_TRUE(Items(d->ComboAlbums).isEmpty()) << "a new artist has no albums";
        EXPECT_EQ(d->ComboAlbums->currentText(), "Second");
        d->SetFileText(0, "/4");
        d->Button1->click();
      },
      &seen);
  ListMgr->AddSongsToAlbum("Copper", "Second");
  EXPECT_TRUE(seen);
  EXPECT_EQ(ListMgr->ListIni.ReadString("/4", "Artist"), "glasshouse") << "accepted as typed";
  EXPECT_EQ(frmMain->Tree->topLevelItemCount(), 3);
}

// A Wayland compositor may say no window is active: the library's dialogs
// and boxes still stack above the main window.
TEST_F(Dialogs, WithNoActiveWindowTheMainWindowOwnsTheLibrarysDialogsAndBoxes) {
  frmMain->show();
  QApplication::setActiveWindow(nullptr);
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  QWidget *owner = nullptr;
  WhenShown<TfrmAddToList>([&](TfrmAddToList *d) { owner = d->parentWidget(); });
  ListMgr->AddSongs();
  EXPECT_EQ(owner, frmMain);

  QApplication::setActiveWindow(nullptr);
  QDir().mkpath(m.temp.Path("refused.dat")); // a folder where the library should be
  ListMgr->OpenList(m.temp.Path("refused.dat"));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].owner, frmMain);
}

TEST_F(Dialogs, EditNeedsArtistAlbumAndTitle) {
  struct Case {
    const char *artist, *album, *title;
    bool refused;
  } cases[] = {{"", "B", "T", true}, {"A", "", "T", true}, {"A", "B", "", true}, {" ", "B", "T", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.artist) + "/" + c.album + "/" + c.title);
    prompts.shown.clear();
    TfrmEdit d;
    d.show();
    d.ComboArtists->setEditText(c.artist);
    d.ComboAlbums->setEditText(c.album);
    d.EditSong->setText(c.title);
    d.Button1->click();
    EXPECT_EQ(d.isVisible(), c.refused);
    EXPECT_EQ(d.Cancelled, c.refused);
    if (c.refused) {
      ASSERT_EQ(prompts.BoxCaptions(), QStringList{"Insufficient Data"});
      EXPECT_EQ(prompts.shown[0].text, "You need to include Artist, Album and song title!");
      EXPECT_EQ(d.Artist, "");
    } else {
      EXPECT_EQ(d.Artist + "/" + d.Album + "/" + d.Title, " /B/T");
    }
  }
}

TEST_F(Dialogs, EditWritesAfterOkOnly) {
  const QString path = "/home/someone/Music/Copper Lanterns and the Long Night Orchestra/First Album/01 - Intro.mp3";
  Load(Song("/0", "Quill", "Q", "q") + Song(path, "Copper", "First", "Intro") +
       Song("/2", "Copper", "Second", "x"));
  WhenShown<TfrmEdit>([&](TfrmEdit *d) {
    EXPECT_EQ(d->ComboArtists->currentText(), "Copper");
    EXPECT_EQ(Items(d->ComboArtists), (QStringList{"Copper", "Quill"}));
    EXPECT_EQ(Items(d->ComboAlbums), (QStringList{"First", "Second"}));
    EXPECT_EQ(d->ComboAlbums->currentText(), "First");
    EXPECT_EQ(d->EditSong->text(), "Intro");
    EXPECT_EQ(d->FileName, path);
    const QString shown = d->LabelFile->text();
    EXPECT_LE(QFontMetrics(d->LabelFile->font()).horizontalAdvance(shown), d->LabelFile->width() - 10);
    EXPECT_TRUE(shown.startsWith("/...")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/01 - Intro.mp3"));
    d->ComboArtists->setEditText("Someone New");
    d->EditSong->setText("Intro (edit)");
    d->Button2->click();
  });
  ListMgr->EditItem(path);
  EXPECT_EQ(File().count("Intro (edit)"), 0) << "cancel writes nothing";

  WhenShown<TfrmEdit>([&](TfrmEdit *d) {
    d->ComboArtists->setEditText("Someone New");
    d->Button1->click();
  });
  ListMgr->EditItem(path);
  EXPECT_EQ(File(), Song("/0", "Quill", "Q", "q") + Song(path, "Someone New", "First", "Intro") +
                        Song("/2", "Copper", "Second", "x"))
      << "the record stays where it was";
  EXPECT_EQ(TreeLines(frmMain->Tree),
            (QStringList{"Copper", "  Second", "    x </2 2>", "Quill", "  Q", "    q </0 2>",
                         "Someone New", "  First", "    Intro <" + path + " 2>"}));
}

// With "Write edits to the files' tags" on, an edit also reaches the file,
// other fields kept; off, or where the file cannot be written, only the
// record changes, and the failure names the file.
TEST_F(Dialogs, EditsReachTheFilesTagsOnlyWhenAskedAndFailuresAreNamed) {
  struct Case {
    const char *name;
    const char *file;
    QByteArray bytes;
    bool writeTags, readOnly, written;
  } cases[] = {
      {"off", "off.mp3", TagFixture::TaggedMp3("Intro", "Copper", "First"), false, false, false},
      {"on, MP3", "on.mp3", TagFixture::TaggedMp3("Intro", "Copper", "First"), true, false, true},
      {"on, FLAC", "on.flac", TagFixture::Flac({{"TITLE", "Intro"}, {"ARTIST", "Copper"}, {"TRACKNUMBER", "4"}}), true,
       false, true},
      {"on, a read-only file", "locked.mp3", TagFixture::TaggedMp3("Intro", "Copper", "First"), true, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = m.temp.Path(c.file);
    m.temp.WriteFile(c.file, c.bytes);
    if (c.readOnly)
      QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    Load(Song(path, "Copper", "First", "Intro"));
    ListMgr->WriteTags = c.writeTags;
    prompts.shown.clear();
    WhenShown<TfrmEdit>([&](TfrmEdit *d) {
      d->ComboArtists->setEditText("Marble");
      d->ComboAlbums->setEditText("Second");
      d->EditSong->setText("Überture");
      d->Button1->click();
    });
    ListMgr->EditItem(path);
    EXPECT_EQ(File(), Song(path, "Marble", "Second", "Überture")) << "the record changes either way";
    const SongTags::TTags tags = SongTags::ReadFile(QFile::encodeName(path)).Tags;
    if (c.written) {
      EXPECT_EQ(tags.Title, "Überture");
      EXPECT_EQ(tags.Artist, "Marble");
      EXPECT_EQ(tags.Album, "Second");
      EXPECT_EQ(tags.Track, QByteArray(c.file).endsWith(".flac") ? 4 : 0) << "other fields stay";
      EXPECT_TRUE(prompts.shown.empty());
    } else {
      EXPECT_EQ(m.temp.ReadFile(c.file), c.bytes) << "the file as it was";
    }
    EXPECT_EQ(QDir(m.temp.Path("")).entryList(QStringList{"*.korvane-part"}, QDir::Files | QDir::Hidden), QStringList{});
    if (c.readOnly) {
      ASSERT_EQ(prompts.shown.size(), 1u);
      EXPECT_EQ(prompts.shown[0].text, "The tags of " + path + " could not be written: the file is read-only. "
                                       "The library has the change.");
    }
  }
}

TEST(PathShorten, KeepsTheRootAndTheFileName) {
  const QFont font;
  const QFontMetrics fm(font);
  const QString path = "/home/someone/Music/Copper Lanterns/First/intro.mp3";
  EXPECT_EQ(MinimizeName(path, fm, 10000), path);
  const int full = fm.horizontalAdvance(path);
  const QString cut = MinimizeName(path, fm, full - 1);
  EXPECT_EQ(cut, "/.../someone/Music/Copper Lanterns/First/intro.mp3");
  EXPECT_EQ(MinimizeName(path, fm, 1), "/.../intro.mp3") << "as short as it gets";
  EXPECT_EQ(MinimizeName("intro.mp3", fm, 1), "intro.mp3");
}

} // namespace
