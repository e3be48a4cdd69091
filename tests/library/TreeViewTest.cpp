// The main window's library tree: how rows are drawn, the context menu by
// level, the double click and the commands.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>
#include <climits>
#include <gtest/gtest.h>

#include "LibraryFixtures.h"
#include "TestHelpers.h"
#include "app/Main.h"
#include "library/Addlist.h"
#include "library/Playlist.h"
#include "platform/ui/ColorText.h"

namespace {

struct TreeView : ::testing::Test {
  TTestModules m;
  QTreeWidget *tree = nullptr;
  void SetUp() override {
    m.temp.WriteFile("deflist.dat", Song(m.temp.Path("a.mp3"), "Quill", "i", "i") +
                                        Song(m.temp.Path("gone.mp3"), "Quill", "i", "Gone") +
                                        Song("/x/b.wav", "Copper", "i", "Other"));
    m.temp.WriteFile("a.mp3", "x");
    ListMgr->OpenList(ListMgr->ListFile);
    tree = frmMain->Tree;
    tree->expandAll();
  }
  QTreeWidgetItem *Artist(const QString &name) const {
    return tree->findItems(name, Qt::MatchExactly).value(0);
  }
  QTreeWidgetItem *Quill() const { return Artist("Quill"); }
  QTreeWidgetItem *QuillAlbum() const { return Quill()->child(0); }
  QTreeWidgetItem *Title(const QString &t) const {
    for (int i = 0; i < QuillAlbum()->childCount(); ++i)
      if (QuillAlbum()->child(i)->text(0) == t)
        return QuillAlbum()->child(i);
    return nullptr;
  }
  void Select(QTreeWidgetItem *n) {
    tree->clearSelection();
    if (n)
      n->setSelected(true);
  }
  QStringList Queue() const {
    QStringList l;
    for (int i = 0; i < frmMain->QueList->topLevelItemCount(); ++i)
      l << frmMain->QueList->topLevelItem(i)->text(0) + "|" + frmMain->QueList->topLevelItem(i)->text(1);
    return l;
  }
};

TEST_F(TreeView, RowsAreDrawnWithTheSkinColoursAndTheHighlightEdge) {
  frmMain->show(); // the first showing applies the remembered skin
  frmMain->SkinColor = "$00B48246";
  frmMain->FontColor = "clNavy";
  frmMain->SelectFontColor = "clYellow";
  frmMain->SelBgColor = "clMaroon";
  const QColor skin = StringToColor("$00B48246"), sel = StringToColor("clMaroon");
  struct Case {
    const char *name;
    QTreeWidgetItem *node;
    int edge; // first highlighted pixel of the row; nothing left of it
  } cases[] = {
      {"artist: the whole row", Quill(), 0},
      {"album: from 1 x 35 + 35 + 16 + 8", QuillAlbum(), 94},
      {"title: from 2 x 35 + 35 + 16 + 8", Title("i"), 129},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.node);
    const QImage img = tree->viewport()->grab().toImage();
    const QRect r = tree->visualItemRect(c.node);
    const int y = r.center().y(), right = tree->viewport()->width() - 1;
    if (c.edge > 0) {
      EXPECT_EQ(img.pixelColor(c.edge - 1, y), skin);
    }
    EXPECT_EQ(img.pixelColor(c.edge, y), sel);
    EXPECT_EQ(img.pixelColor(right, y), sel);
    // Unselected rows keep the skin colour over their whole width.
    const QRect other = tree->visualItemRect(Artist("Copper"));
    EXPECT_EQ(img.pixelColor(0, other.center().y()), skin);
    EXPECT_EQ(img.pixelColor(right, other.center().y()), skin);
  }

  // The text: colours by level and state, 10 points, artists in bold.
  // Antialiased text: some pixel of the caption comes close to its colour.
  auto hasText = [&](QTreeWidgetItem *n, const QColor &c) {
    const QImage img = tree->viewport()->grab().toImage();
    const QRect r = tree->visualItemRect(n);
    for (int x = r.left(); x < r.left() + 60; ++x)
      for (int y = r.top(); y <= r.bottom(); ++y) {
        const QColor p = img.pixelColor(x, y);
        if (qAbs(p.red() - c.red()) + qAbs(p.green() - c.green()) + qAbs(p.blue() - c.blue()) < 90)
          return true;
      }
    return false;
  };
  Select(nullptr);
  EXPECT_TRUE(hasText(Quill(), StringToColor("clNavy")));
  EXPECT_TRUE(hasText(Title("Gone"), Qt::black));
  Select(Quill());
  EXPECT_TRUE(hasText(Quill(), StringToColor("clYellow")));
  Select(Title("Gone"));
  EXPECT_TRUE(hasText(Title("Gone"), Qt::white));

  // As drawn: the caption's ink is as wide as 10 points make it (bold for an
  // artist), not the tree's own 11-pixel font, and the rows are as high.
  Select(nullptr);
  const QImage img = tree->viewport()->grab().toImage();
  for (auto [node, bold] : {std::pair{Quill(), true}, std::pair{Title("Gone"), false}}) {
    SCOPED_TRACE(node->text(0).toStdString());
    const QRect r = tree->visualItemRect(node);
    int left = INT_MAX, right = -1;
    for (int x = r.left(); x <= r.right(); ++x)
      for (int y = r.top(); y <= r.bottom(); ++y)
        if (img.pixelColor(x, y) != skin) {
          left = qMin(left, x);
          right = qMax(right, x);
        }
    QFont tenPoint = tree->font(), own = tree->font();
    tenPoint.setPointSize(10);
    tenPoint.setBold(bold);
    own.setBold(bold);
    const int ink = right - left + 1;
    const int expected = QFontMetrics(tenPoint).boundingRect(node->text(0)).width();
    ASSERT_GT(qAbs(QFontMetrics(own).boundingRect(node->text(0)).width() - expected), 3)
        << "the two sizes tell apart";
    EXPECT_NEAR(ink, expected, 2);
    EXPECT_EQ(r.height(), QFontMetrics(tenPoint).height() + 4);
  }
}

TEST_F(TreeView, ContextMenuShowsTheCommandsOfTheSelectedLevel) {
  QStringList all;
  for (QAction *a : frmMain->PopTree->actions())
    all << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(all, (QStringList{"Play", "Que Title", "Queue this Album", "Queue this Artist", "Scan Loudness", "-", "Add Song Title to this Artist",
                              "Add Song Title to this Album", "-", "Edit this Song Title",
                              "Delete this Title", "Delete this entire Album",
                              "Delete this entire Artist"}));
  auto visible = [] {
    QStringList l;
    for (QAction *a : frmMain->PopTree->actions())
      if (a->isVisible())
        l << (a->isSeparator() ? "-" : a->text());
    return l;
  };
  EXPECT_EQ(visible(), all) << "before the first opening all are visible";
  struct Case {
    const char *name;
    QTreeWidgetItem *node;
    QStringList shown;
  } cases[] = {
      {"title", Title("i"), {"Play", "Que Title", "-", "-", "Edit this Song Title", "Delete this Title"}},
      {"album", QuillAlbum(), {"Queue this Album", "Scan Loudness", "-", "Add Song Title to this Album", "-", "Delete this entire Album"}},
      {"artist", Quill(), {"Queue this Artist", "Scan Loudness", "-", "Add Song Title to this Artist", "-", "Delete this entire Artist"}},
      {"nothing selected: as last time", nullptr,
       {"Queue this Artist", "Scan Loudness", "-", "Add Song Title to this Artist", "-", "Delete this entire Artist"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.node);
    emit frmMain->PopTree->aboutToShow();
    EXPECT_EQ(visible(), c.shown);
  }
}

TEST_F(TreeView, RightClickKeepsTheSelection) {
  Select(Title("i"));
  const QPoint p = tree->visualItemRect(Artist("Copper")).center();
  QMouseEvent press(QEvent::MouseButtonPress, p, tree->viewport()->mapToGlobal(p), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tree->viewport(), &press);
  EXPECT_EQ(frmMain->SelectedNode(), Title("i"));
  QMouseEvent left(QEvent::MouseButtonPress, p, tree->viewport()->mapToGlobal(p), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tree->viewport(), &left);
  EXPECT_EQ(frmMain->SelectedNode(), Artist("Copper")) << "a left click still selects";
}

TEST_F(TreeView, DoubleClickAndQueueAppendTheSelectedTitle) {
  TScriptedPrompts prompts;
  Select(Title("Gone"));
  frmMain->ActionPlaySong->trigger();
  EXPECT_TRUE(prompts.shown.empty()) << "playing a missing file does nothing and shows nothing";
  QDir().mkpath(m.temp.Path("gone.mp3"));
  frmMain->ActionPlaySong->trigger();
  EXPECT_TRUE(prompts.shown.empty()) << "nor does a folder of that name";
  EXPECT_TRUE(Queue().isEmpty());

  Select(Quill());
  emit tree->itemDoubleClicked(Quill(), 0);
  EXPECT_TRUE(Queue().isEmpty()) << "an artist queues nothing";
  EXPECT_FALSE(frmMain->QueueOn());

  Select(Title("Gone"));
  emit tree->itemDoubleClicked(Title("Gone"), 0);
  Select(Title("i"));
  frmMain->ActionQueSong->trigger();
  EXPECT_EQ(Queue(), (QStringList{"Gone|" + m.temp.Path("gone.mp3"), "i|" + m.temp.Path("a.mp3")}))
      << "a missing file is queued anyway";
  EXPECT_TRUE(frmMain->QueueOn());
}

TEST_F(TreeView, CommandsDoNothingWithoutASelection) {
  const QByteArray before = m.temp.ReadFile("deflist.dat");
  TScriptedPrompts prompts;
  Select(nullptr);
  for (QAction *a : frmMain->PopTree->actions())
    a->trigger();
  EXPECT_EQ(m.temp.ReadFile("deflist.dat"), before);
  EXPECT_TRUE(Queue().isEmpty());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TreeView, DeletingATitleIsAtOnceAnAlbumOrArtistAsksFirst) {
  TScriptedPrompts prompts;
  Select(Title("Gone"));
  frmMain->ActionDeleteSong->trigger();
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(m.temp.ReadFile("deflist.dat"),
            Song(m.temp.Path("a.mp3"), "Quill", "i", "i") + Song("/x/b.wav", "Copper", "i", "Other"));
  EXPECT_TRUE(Quill()->isExpanded()) << "what was open stays open";

  ListMgr->SaveSong(m.temp.Path("c.mp3"), "Quill", "i", "c");
  Select(QuillAlbum());
  prompts.boxAnswers = {TPrompts::AnsNo, TPrompts::AnsYes};
  frmMain->ActionDeleteAlbum->trigger();
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "Delete the 2 songs of this album from the library? The files stay on disk.");
  EXPECT_EQ(m.temp.ReadFile("deflist.dat").count("Quill"), 2) << "No keeps the album";
  // Album "i" of Quill only; Copper's album "i" stays.
  frmMain->ActionDeleteAlbum->trigger();
  EXPECT_EQ(m.temp.ReadFile("deflist.dat"), Song("/x/b.wav", "Copper", "i", "Other"));
  EXPECT_TRUE(QFile::exists(m.temp.Path("a.mp3"))) << "the files stay";

  Select(Artist("Copper"));
  prompts.boxAnswers = {TPrompts::AnsYes};
  frmMain->ActionDeleteArtist->trigger();
  EXPECT_EQ(prompts.shown.back().text, "Delete the one song of this artist from the library? The files stay on disk.");
  EXPECT_EQ(m.temp.ReadFile("deflist.dat"), "");
  EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(TreeView, QueueAnAlbumOrAnArtistInTrackOrderAndEnterQueuesATitle) {
  using L = std::vector<std::pair<QString, QString>>;
  m.temp.WriteFile("deflist.dat",
                   Record("/m/b2.mp3", L{{"Artist", "Quill"}, {"Album", "B"}, {"Title", "Second"}, {"Track", "2"}}) +
                       Record("/m/a1.mp3", L{{"Artist", "Quill"}, {"Album", "A"}, {"Title", "Zed"}, {"Track", "1"}}) +
                       Record("/m/b1.mp3", L{{"Artist", "Quill"}, {"Album", "B"}, {"Title", "First"}, {"Track", "1"}, {"Disc", "1"}}) +
                       Record("/m/b3.mp3", L{{"Artist", "Quill"}, {"Album", "B"}, {"Title", "Disc two"}, {"Track", "1"}, {"Disc", "2"}}) +
                       Record("/m/bx.mp3", L{{"Artist", "Quill"}, {"Album", "B"}, {"Title", "Bonus"}}));
  ListMgr->OpenList(ListMgr->ListFile);
  tree->expandAll();
  Select(Quill()->child(1));
  frmMain->ActionQueAlbum->trigger();
  EXPECT_EQ(Queue(), (QStringList{"First|/m/b1.mp3", "Second|/m/b2.mp3", "Disc two|/m/b3.mp3", "Bonus|/m/bx.mp3"}));
  frmMain->QueList->clear();
  Select(Quill());
  frmMain->ActionQueArtist->trigger();
  EXPECT_EQ(Queue(), (QStringList{"Zed|/m/a1.mp3", "First|/m/b1.mp3", "Second|/m/b2.mp3", "Disc two|/m/b3.mp3",
                                  "Bonus|/m/bx.mp3"}));
  frmMain->QueList->clear();
  // Queue this Album on an artist, and Enter on an album: nothing.
  frmMain->ActionQueAlbum->trigger();
  QKeyEvent enterOnArtist(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(tree, &enterOnArtist);
  EXPECT_TRUE(Queue().isEmpty());
  Select(Quill()->child(0)->child(0));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
  QApplication::sendEvent(tree, &enter);
  EXPECT_EQ(Queue(), (QStringList{"Zed|/m/a1.mp3"}));
}

TEST_F(TreeView, AFailedSaveIsReportedAndTheFileStaysWhole) {
  TScriptedPrompts prompts;
  const QByteArray before = m.temp.ReadFile("deflist.dat");
  Select(Title("Gone"));
  {
    TFileSizeLimit fullDisk(16);
    // Through the event loop, as a menu click arrives; the handler ends the loop.
    QTimer::singleShot(0, frmMain->ActionDeleteSong, &QAction::trigger);
    QTimer giveUp; // gone with this scope, so it never ends a later test's loop
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QApplication::exit(1); });
    giveUp.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
  }
  ASSERT_EQ(prompts.BoxCaptions(), QStringList{"Application Error"});
  EXPECT_TRUE(prompts.shown[0].text.contains(ListMgr->ListFile)) << prompts.shown[0].text.toStdString();
  EXPECT_EQ(m.temp.ReadFile("deflist.dat"), before);
  EXPECT_TRUE(frmMain->Terminating());
}

TEST_F(TreeView, AddCommandsOpenTheDialogPresetFromTheNode) {
  TScriptedPrompts prompts;
  QString artist, album;
  bool seen = false;
  auto capture = [&](TfrmAddToList *d) {
    artist = d->ComboArtists->currentText();
    album = d->ComboAlbums->currentText();
  };
  Select(QuillAlbum());
  WhenShown<TfrmAddToList>(capture, &seen);
  frmMain->ActionAddSongAlbum->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(artist + "/" + album, "Quill/i");
  Select(Artist("Copper"));
  WhenShown<TfrmAddToList>(capture);
  frmMain->ActionAddSongArtist->trigger();
  EXPECT_EQ(artist + "/" + album, "Copper/");
  seen = false;
  WhenShown<TfrmAddToList>(capture, &seen);
  frmMain->ActionAddSong->trigger();
  EXPECT_TRUE(seen) << "the Files menu's command opens the same dialog";
  EXPECT_EQ(artist + "/" + album, "/");
}

} // namespace
