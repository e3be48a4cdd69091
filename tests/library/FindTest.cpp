// Finding in the library tree: which rows a query shows, and the box and
// list that stand in the tree's place.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "LibraryFixtures.h"
#include "TestHelpers.h"
#include "app/Main.h"
#include "library/Playlist.h"
#include "library/TreeFind.h"

namespace {

using L = std::vector<std::pair<QString, QString>>;

const QByteArray kLibrary =
    Song("/m/q1.mp3", "Quill", "First", "Dawn") + Song("/m/q2.mp3", "Quill", "First", "Dusk") +
    Song("/m/q3.mp3", "Quill", "Second", "Dawn") + Song("/m/e1.mp3", "Émile", "Café del Mar", "Œuvre") +
    Song("/m/c1.mp3", "Copper", "Lanterns", "Drawn Out") +
    Record("/m/v1.mp3", L{{"Artist", "Marble"}, {"Album", "Hits"}, {"Title", "Stone"}, {"AlbumArtist", "Various Artists"}});

QStringList Rows(const std::vector<TTreeFind::TRow> &rows) {
  QStringList out;
  for (const TTreeFind::TRow &r : rows)
    out << QString(r.level * 2, ' ') + r.node->text(0);
  return out;
}

struct Find : ::testing::Test {
  TTestModules m;
  QTreeWidget *tree = frmMain->Tree;
  void SetUp() override {
    m.temp.WriteFile("deflist.dat", kLibrary);
    ListMgr->OpenList(ListMgr->ListFile);
  }
  QStringList Shown() const {
    QStringList out;
    if (frmMain->FindList->isHidden())
      return out;
    QAbstractItemModel *model = frmMain->FindList->model();
    for (int i = 0; i < model->rowCount(); ++i)
      out << QString(model->index(i, 0).data(Qt::UserRole).toInt() * 2, ' ') + model->index(i, 0).data().toString();
    return out;
  }
  static void Key(QWidget *w, int key, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &e);
  }
};

TEST_F(Find, EveryWordMatchesIgnoringCaseAndAccentsAndInsideWords) {
  TTreeFind find;
  find.Index(tree);
  struct Case {
    const char *query;
    QStringList rows;
  } cases[] = {
      {"dawn", {"Quill", "  First", "    Dawn", "  Second", "    Dawn"}},
      {"DAWN first", {"Quill", "  First", "    Dawn"}},
      {"first dawn", {"Quill", "  First", "    Dawn"}},
      {"awn", {"Copper", "  Lanterns", "    Drawn Out", "Quill", "  First", "    Dawn", "  Second", "    Dawn"}},
      {"emile", {"Émile", "  Café del Mar", "    Œuvre"}},
      {"CAFE oeuvre", {"Émile", "  Café del Mar", "    Œuvre"}},
      {"quill", {"Quill", "  First", "    Dawn", "    Dusk", "  Second", "    Dawn"}},
      {"marble", {"Various Artists", "  Hits", "    Stone — Marble"}},
      {"stone marble various", {"Various Artists", "  Hits", "    Stone — Marble"}},
      {"dawn nowhere", {}},
      {"   ", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(Rows(find.Filter(c.query)), c.rows);
  }
  // Typing on searches among the last matches only: the same rows as afresh.
  for (const char *query : {"d", "du", "dusk", "dus", "d", "d q", "d qu", "dawn"}) {
    SCOPED_TRACE(query);
    const QStringList typed = Rows(find.Filter(query));
    TTreeFind fresh;
    fresh.Index(tree);
    EXPECT_EQ(typed, Rows(fresh.Filter(query)));
  }
}

TEST_F(Find, TheBoxShowsTheMatchesAndEscGivesTheTreeBackAsItWas) {
  TScriptedPrompts prompts;
  tree->topLevelItem(0)->setExpanded(true); // Copper
  tree->setFocus();
  Key(tree, Qt::Key_D, "d");
  ASSERT_FALSE(frmMain->EditFind->isHidden()) << "typing in the tree opens the box";
  EXPECT_EQ(frmMain->EditFind->text(), "d");
  frmMain->EditFind->setText("dusk");
  EXPECT_EQ(Shown(), (QStringList{"Quill", "  First", "    Dusk"}));

  // A row chosen is the tree's selected node: the commands act on it.
  frmMain->FindList->setCurrentIndex(frmMain->FindList->model()->index(2, 0));
  ASSERT_EQ(tree->selectedItems().size(), 1);
  EXPECT_EQ(tree->selectedItems()[0]->text(0), "Dusk");
  Key(frmMain->FindList, Qt::Key_Return);
  ASSERT_EQ(frmMain->QueList->topLevelItemCount(), 1);
  EXPECT_EQ(frmMain->QueList->topLevelItem(0)->text(1), "/m/q2.mp3");

  // A change to the library while the list shows: the list follows it.
  frmMain->FindList->setCurrentIndex(frmMain->FindList->model()->index(0, 0));
  prompts.boxAnswers = {TPrompts::AnsYes};
  frmMain->ActionDeleteArtist->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Shown(), QStringList{});
  frmMain->EditFind->setText("dr");
  EXPECT_EQ(Shown(), (QStringList{"Copper", "  Lanterns", "    Drawn Out"}));

  frmMain->EditFind->clear();
  EXPECT_TRUE(frmMain->FindList->isHidden()) << "an empty box shows the whole tree";
  EXPECT_FALSE(frmMain->EditFind->isHidden());
  frmMain->EditFind->setText("out");
  Key(frmMain->EditFind, Qt::Key_Escape);
  EXPECT_TRUE(frmMain->EditFind->isHidden());
  EXPECT_TRUE(frmMain->FindList->isHidden());
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    EXPECT_EQ(tree->topLevelItem(i)->isExpanded(), tree->topLevelItem(i)->text(0) == "Copper")
        << "the expansion as before";

  for (QAction *a : frmMain->actions())
    if (a->shortcut() == QKeySequence(QKeySequence::Find))
      a->trigger();
  EXPECT_FALSE(frmMain->EditFind->isHidden()) << "Ctrl+F opens the box";
  EXPECT_TRUE(frmMain->EditFind->text().isEmpty());
}

} // namespace
