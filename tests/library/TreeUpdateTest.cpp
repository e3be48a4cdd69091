// A change to the library moves only the nodes of the changed songs, and
// leaves the tree exactly as opening the saved file would build it.
#include <QSet>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

#include "LibraryFixtures.h"
#include "TestHelpers.h"
#include "app/Main.h"
#include "library/Playlist.h"

namespace {

// Every node with its state, in display order, and the view's own state.
QStringList Snapshot(const QTreeWidget *tree) {
  QStringList out = TreeLines(tree);
  int row = 0;
  std::function<void(const QTreeWidgetItem *)> walk = [&](const QTreeWidgetItem *n) {
    out[row++] += QString(" [%1%2]").arg(n->isExpanded() ? "open" : "").arg(n->isSelected() ? " selected" : "");
    for (int i = 0; i < n->childCount(); ++i)
      walk(n->child(i));
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    walk(tree->topLevelItem(i));
  out << QString("current %1").arg(tree->currentItem() ? tree->currentItem()->text(0) : "none");
  return out;
}

// The artist and album nodes by their captions ("Artist/Album").
QSet<QString> Groups(const QTreeWidget *tree) {
  QSet<QString> out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *artist = tree->topLevelItem(i);
    out.insert(artist->text(0));
    for (int j = 0; j < artist->childCount(); ++j)
      out.insert(artist->text(0) + "/" + artist->child(j)->text(0));
  }
  return out;
}

struct TreeUpdates : ::testing::Test {
  TTestModules m;
  QTreeWidget *tree = frmMain->Tree;
  bool Opened(const QString &group) const { return Node(group.split('/'))->isExpanded(); }
  QTreeWidgetItem *Node(const QStringList &captions) const {
    QTreeWidgetItem *n = nullptr;
    for (const QString &c : captions) {
      QTreeWidgetItem *next = nullptr;
      for (int i = 0, count = n ? n->childCount() : tree->topLevelItemCount(); i < count && !next; ++i) {
        QTreeWidgetItem *child = n ? n->child(i) : tree->topLevelItem(i);
        if (child->text(0) == c)
          next = child;
      }
      n = next;
      if (!n)
        return nullptr;
    }
    return n;
  }
};

const QByteArray kLibrary = Song("/m/q1.mp3", "Quill", "First", "Dawn") + Song("/m/q2.wav", "Quill", "First", "Dusk") +
                            Song("/m/q3.mp3", "Quill", "Second", "Dawn") + Song("/m/c1.mp3", "Copper", "Lanterns", "Intro") +
                            Song("/m/c2.mp3", "Copper", "Lanterns", "Intro") + Song("/m/rep.mp3", "Early", "E", "Old") +
                            Song("/m/song.mp3", "Zed", "Z", "small") + Song("/m/solo.mp3", "Solo", "Only", "One") +
                            Song("/m/rep.mp3", "Late", "L", "New") + "[/m/bare.mp3]\r\nTitle=Bare\r\n\r\n" +
                            Record("/m/v1.mp3", {{"Artist", "Copper"}, {"Album", "Mix"}, {"Title", "Zz"}, {"Track", "2"},
                                                 {"AlbumArtist", "Various Artists"}}) +
                            Record("/m/v2.mp3", {{"Artist", "Marble"}, {"Album", "Mix"}, {"Title", "Aa"}, {"Track", "1"},
                                                 {"Disc", "2"}, {"AlbumArtist", "Various Artists"}});

TEST_F(TreeUpdates, EachChangeLeavesTheTreeAFreshOpenWouldBuild) {
  struct Case {
    const char *name;
    std::function<void()> change;
  } cases[] = {
      {"add to an album, after an equal title", [] { ListMgr->SaveSong("/m/q4.mp3", "Quill", "First", "Dawn"); }},
      {"add a new artist", [] { ListMgr->SaveSong("/m/n.mp3", "Marble", "M", "m"); }},
      {"add a new album", [] { ListMgr->SaveSong("/m/n.mp3", "Quill", "Alpha", "a"); }},
      {"add a path differing in case", [] { ListMgr->SaveSong("/m/Song.mp3", "Zed", "Z", "Capital"); }},
      {"add several, one file twice",
       [] { ListMgr->SaveSongs("Copper", {{"/m/x.mp3", "New", "X"}, {"/m/c1.mp3", "New", "Y"}, {"/m/x.mp3", "New", "X2"}}); }},
      {"add a new artist's albums in turns, titles out of order",
       [] {
         ListMgr->SaveSongs("Marble", {{"/m/n1.mp3", "Second", "b"}, {"/m/n2.mp3", "First", "z"},
                                       {"/m/n3.mp3", "Second", "a"}, {"/m/n4.mp3", "First", "c"}});
       }},
      {"add to a new and an old album of one artist in turns",
       [] {
         ListMgr->SaveSongs("Quill", {{"/m/n1.mp3", "Alpha", "b"}, {"/m/n2.mp3", "First", "Zz"},
                                      {"/m/n3.mp3", "Alpha", "a"}, {"/m/n4.mp3", "Beta", "x"}});
       }},
      {"edit: to another artist and album, the old ones emptied",
       [] { ListMgr->SaveSong("/m/solo.mp3", "Quill", "Second", "One"); }},
      {"edit: a title that moves within its album", [] { ListMgr->SaveSong("/m/c2.mp3", "Copper", "Lanterns", "Avant"); }},
      {"edit: to an album with an equal title later in the file",
       [] { ListMgr->SaveSong("/m/q1.mp3", "Quill", "Second", "Dawn"); }},
      {"edit: unchanged", [] { ListMgr->SaveSong("/m/q2.wav", "Quill", "First", "Dusk"); }},
      {"edit a repeated path: both its nodes move", [] { ListMgr->SaveSong("/m/rep.mp3", "Copper", "Lanterns", "Rep"); }},
      {"add a track between a compilation's tracks",
       [] {
         ListMgr->SaveSongs("Copper", {{"/m/v3.mp3", "Mix", "Mm"}, {"/m/v4.mp3", "Mix", "Untracked"}},
                            {{{"Track", "3"}, {"AlbumArtist", "Various Artists"}}, {{"AlbumArtist", "Various Artists"}}});
       }},
      {"edit a compilation's song: it stays under the album artist",
       [] { ListMgr->SaveSong("/m/v1.mp3", "Quill", "Mix", "Zz"); }},
      {"delete a compilation's album", [] { ListMgr->DeleteAlbum("Various Artists", "Mix"); }},
      {"delete a title", [] { ListMgr->DeleteSong("/m/q3.mp3"); }},
      {"delete a repeated path: the earlier values show again", [] { ListMgr->DeleteSong("/m/rep.mp3"); }},
      {"delete a path in another case: nothing", [] { ListMgr->DeleteSong("/m/SONG.mp3"); }},
      {"delete an album", [] { ListMgr->DeleteAlbum("Quill", "First"); }},
      {"delete an artist", [] { ListMgr->DeleteArtist("Copper"); }},
      {"delete the artist of a repeated path's later section", [] { ListMgr->DeleteArtist("Late"); }},
      {"delete the nameless artist", [] { ListMgr->DeleteArtist(""); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    m.temp.WriteFile("deflist.dat", kLibrary);
    ListMgr->OpenList(ListMgr->ListFile);
    // What a user leaves behind: kept for the nodes that still exist.
    tree->expandAll();
    const QSet<QString> opened = Groups(tree);
    tree->setCurrentItem(Node({"Quill", "First", "Dusk"}));
    QTreeWidgetItem *untouched = Node({"Zed"});
    ASSERT_NE(untouched, nullptr);
    untouched->setData(0, Qt::UserRole, 7);

    c.change();
    const QStringList changed = TreeLines(tree);
    EXPECT_EQ(Node({"Zed"})->data(0, Qt::UserRole), 7) << "the other nodes stay where they were";
    for (const QString &group : Groups(tree))
      EXPECT_EQ(Opened(group), opened.contains(group)) << group.toStdString();
    // The selected title, wherever its record now is.
    const QTreeWidgetItem *current = tree->currentItem();
    if (ListMgr->ListIni.SectionExists("/m/q2.wav")) {
      ASSERT_TRUE(current);
      EXPECT_EQ(static_cast<const TSongNode *>(current)->FileName, "/m/q2.wav");
      EXPECT_TRUE(current->isSelected());
    } else {
      EXPECT_FALSE(current);
    }
    ListMgr->OpenList(ListMgr->ListFile);
    EXPECT_EQ(changed, TreeLines(tree)) << "the nodes a fresh open makes";
  }
}

TEST_F(TreeUpdates, AfterAFailedSaveTheNextChangeShowsTheWholeStore) {
  m.temp.WriteFile("deflist.dat", kLibrary);
  ListMgr->OpenList(ListMgr->ListFile);
  {
    TFileSizeLimit fullDisk(64);
    EXPECT_THROW(ListMgr->SaveSong("/m/lost.mp3", "Lost", "L", "l"), std::runtime_error);
  }
  EXPECT_EQ(Node({"Lost"}), nullptr) << "the tree is not changed";
  ListMgr->DeleteSong("/m/q1.mp3");
  const QStringList changed = Snapshot(tree);
  EXPECT_NE(Node({"Lost", "L", "l"}), nullptr) << "the song kept in memory is saved with the next change";
  ListMgr->OpenList(ListMgr->ListFile);
  EXPECT_EQ(changed, Snapshot(tree));
}

} // namespace
