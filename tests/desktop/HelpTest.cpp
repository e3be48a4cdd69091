// Help: the pages shipped in the program folder, read the way the help window
// reads them, and the help window's links, contents and history.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWindow>
#include <QApplication>
#include <QPushButton>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "app/HelpWindow.h"
#include "app/Hlpmod.h"
#include "app/Main.h"

namespace {

struct TPageLinks {
  QSet<QString> anchors;
  QStringList links;
};

// The anchors and links of a page as the help window's browser parses it.
TPageLinks ReadPage(const QString &file) {
  THelpBrowser b;
  b.setSource(QUrl::fromLocalFile(file));
  TPageLinks out;
  for (QTextBlock block = b.document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      for (const QString &name : f.anchorNames())
        out.anchors << name;
      if (f.isAnchor() && !f.anchorHref().isEmpty() && !out.links.contains(f.anchorHref()))
        out.links << f.anchorHref();
    }
  return out;
}

TEST(HelpPages, EveryLinkLeadsToAPageOrAnchorAndEveryPageIsReached) {
  const QString help = QDir(BuiltProgramDir() + "/help").canonicalPath();
  const QString start = help + "/root/default.html";
  ASSERT_TRUE(QFile::exists(start)) << "the build copies the help pages";

  QSet<QString> pages;
  QDirIterator all(help, {"*.html"}, QDir::Files, QDirIterator::Subdirectories);
  while (all.hasNext())
    pages << QFileInfo(all.next()).canonicalFilePath();

  QStringList todo{start};
  QSet<QString> reached{start};
  while (!todo.isEmpty()) {
    const QString page = todo.takeFirst();
    const TPageLinks links = ReadPage(page);
    for (const QString &href : links.links) {
      SCOPED_TRACE((page.mid(help.size()) + " -> " + href).toStdString());
      const QUrl url(href);
      EXPECT_TRUE(url.isRelative()) << "help pages link only to each other";
      const QString target =
          url.path().isEmpty() ? page : QFileInfo(QFileInfo(page).dir(), url.path()).canonicalFilePath();
      ASSERT_TRUE(pages.contains(target)) << "no such page";
      if (url.hasFragment()) {
        EXPECT_TRUE(ReadPage(target).anchors.contains(url.fragment())) << "no such anchor";
      }
      if (!reached.contains(target)) {
        reached << target;
        todo << target;
      }
    }
  }
  EXPECT_EQ(reached, pages) << "a page that no link reaches";
}

struct HelpWindow : ::testing::Test {
  TTestModules m;
  HelpWindow() { CopyTree(BuiltProgramDir() + "/help", m.temp.Path("help")); }
  QString Page(const QString &rel) const { return m.temp.Path("help/root/" + rel); }
  static void Key(QWidget *w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
  }
};

TEST_F(HelpWindow, OpensAtTheStartPageAndFollowsLinksBackAndForth) {
  frmMain->ActionHelp->trigger();
  THelpWindow *w = HelpMod->Window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->parentWidget(), frmMain) << "kept above the main window";
  EXPECT_EQ(w->Browser->source().toLocalFile(), Page("default.html"));
  EXPECT_EQ(w->windowTitle(), "Korvane Help - Contents");
  EXPECT_FALSE(w->ButBack->isEnabled());

  // The first link of the contents, reached and followed with the keyboard.
  Key(w->Browser, Qt::Key_Tab);
  Key(w->Browser, Qt::Key_Return);
  EXPECT_EQ(w->Browser->source().toLocalFile(), Page("window.html"));
  EXPECT_EQ(w->windowTitle(), "Korvane Help - The main window and its menus");
  EXPECT_TRUE(w->ButBack->isEnabled());

  w->ButBack->click();
  EXPECT_EQ(w->Browser->source().toLocalFile(), Page("default.html"));
  EXPECT_TRUE(w->ButForward->isEnabled());
  w->ButForward->click();
  EXPECT_EQ(w->Browser->source().toLocalFile(), Page("window.html"));
  EXPECT_FALSE(w->ButForward->isEnabled());
  w->ButContents->click();
  EXPECT_EQ(w->Browser->source().toLocalFile(), Page("default.html"));

  // Closed, the same window comes back with the next topic.
  w->close();
  HelpMod->ShowTopic("root/ripper.html", frmMain);
  EXPECT_EQ(HelpMod->Window(), w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->Browser->source().toLocalFile(), Page("ripper.html"));
}

TEST_F(HelpWindow, EscapeAndCtrlWClose) {
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
  } keys[] = {{Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_W, Qt::ControlModifier}};
  for (const auto &k : keys) {
    frmMain->ActionHelp->trigger();
    THelpWindow *w = HelpMod->Window();
    ASSERT_TRUE(w->isVisible());
    // Where the focus is after opening, and on a button.
    for (QWidget *target : {static_cast<QWidget *>(w->Browser), static_cast<QWidget *>(w->ButContents)}) {
      w->show();
      QKeyEvent press(QEvent::KeyPress, k.key, k.mods);
      QCoreApplication::sendEvent(target, &press);
      EXPECT_FALSE(w->isVisible()) << QKeySequence(k.key | k.mods).toString().toStdString();
    }
  }
}

// Placement and stacking as a real X server does them, without a window
// manager to centre the window or keep it above its owner.
TEST(HelpOnXServer, CentredOnTheMainWindowTheFirstTimeAndInFrontOfIt) {
  if (QGuiApplication::platformName() != "xcb") {
    RunThisTestOnXServer();
    return;
  }
  TTestModules m;
  CopyTree(BuiltProgramDir() + "/help", m.temp.Path("help"));
  frmMain->show();
  ASSERT_TRUE(WaitFor(5000, [] { return frmMain->windowHandle()->isExposed(); }));
  auto onTop = [](QWidget *w) { return QApplication::topLevelAt(w->geometry().center()) == w; };

  frmMain->ActionHelp->trigger();
  THelpWindow *w = HelpMod->Window();
  ASSERT_TRUE(WaitFor(5000, [&] { return w->windowHandle()->isExposed() && onTop(w); }))
      << "the help window is behind the main window";
  EXPECT_EQ(w->windowHandle()->transientParent(), frmMain->windowHandle()) << "owned by the main window";
  const QPoint off = w->geometry().center() - frmMain->geometry().center();
  EXPECT_LE(off.manhattanLength(), 2) << "centred on the main window, off by " << off.x() << "," << off.y();

  // Moved by the user and gone behind the main window: Help brings it back in
  // front, where the user left it.
  const QPoint moved = w->pos() + QPoint(40, 30);
  w->move(moved);
  frmMain->raise();
  ASSERT_TRUE(WaitFor(5000, [&] { return onTop(frmMain) && w->pos() == moved; }));
  frmMain->ActionHelp->trigger();
  EXPECT_TRUE(WaitFor(5000, [&] { return onTop(w); })) << "still behind";
  EXPECT_EQ(w->pos(), moved);
}

TEST_F(HelpWindow, AMissingPageSaysSo) {
  QFile::remove(Page("skins.html"));
  HelpMod->ShowTopic("root/skins.html", frmMain);
  THelpWindow *w = HelpMod->Window();
  EXPECT_EQ(w->windowTitle(), "Korvane Help - Page not found");
  EXPECT_TRUE(w->Browser->toPlainText().contains(Page("skins.html")));
}

} // namespace
