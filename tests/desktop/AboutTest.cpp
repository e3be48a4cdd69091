// The About box: its texts, the link's colours and click, and its showing
// from the Help menu.
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "app/About.h"
#include "app/Main.h"
#include "platform/desktop/ShellOpen.h"
#include "platform/ui/ColorText.h"

namespace {

TEST(AboutVersion, FourNumbersMakeTheLine) {
  const struct {
    const char *version, *line;
  } cases[] = {
      {"1.0.1.1", "Version: 1.0  Release 1  Build (1)"},
      {"2.13.0.7", "Version: 2.13  Release 0  Build (7)"},
      {"03.004.05.0006", "Version: 3.4  Release 5  Build (6)"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TFormAbout::VersionLine(c.version), c.line) << c.version;
}

struct AboutBox : ::testing::Test {
  TTestModules m;
  QStringList opened;
  AboutBox() {
    SetUrlOpener([this](const QString &a) { opened << a; });
  }
  ~AboutBox() override { SetUrlOpener(nullptr); }
  static void Mouse(QWidget *w, QEvent::Type type, QPoint at,
                    Qt::MouseButton button = Qt::NoButton) {
    QMouseEvent e(type, at, w->mapToGlobal(at), button,
                  type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
  static QColor LinkColor(TFormAbout &d) {
    return d.Label4->palette().color(QPalette::WindowText);
  }
};

TEST_F(AboutBox, ShowsTitleAndVersion) {
  TFormAbout d;
  EXPECT_EQ(d.windowTitle(), "About Korvane");
  EXPECT_EQ(d.Label1->text(), "Korvane");
  EXPECT_EQ(d.LabVersion->text(), "Version: 1.0  Release 1  Build (1)");
  EXPECT_FALSE(d.Memo1->toPlainText().isEmpty());
  EXPECT_TRUE(d.Button1->isDefault());
}

TEST_F(AboutBox, TheLinkTurnsRedUnderTheMouseAndBlueOverTheBox) {
  TFormAbout d;
  d.show();
  const QColor blue = ColorFromBgr(0x00FF0000), red = ColorFromBgr(0x000000FF);
  EXPECT_EQ(LinkColor(d), blue);
  Mouse(d.Label4, QEvent::MouseMove, {5, 5});
  EXPECT_EQ(LinkColor(d), red);
  Mouse(d.Label4, QEvent::MouseMove, {6, 5});
  EXPECT_EQ(LinkColor(d), red) << "it stays red until the mouse is over the box";
  Mouse(&d, QEvent::MouseMove, {4, 130});
  EXPECT_EQ(LinkColor(d), blue);
  EXPECT_TRUE(opened.isEmpty());

  Mouse(d.Label4, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  Mouse(d.Label4, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
  EXPECT_EQ(opened, QStringList{TFormAbout::WebAddress});
  EXPECT_TRUE(QUrl(TFormAbout::WebAddress).isValid());
}

TEST_F(AboutBox, TheMenuShowsANewBoxEachTimeAndOkClosesIt) {
  for (int round = 0; round < 2; ++round) {
    QPointer<TFormAbout> box;
    WhenShown<TFormAbout>([&](TFormAbout *d) {
      box = d;
      EXPECT_EQ(d->parentWidget(), frmMain);
      d->Button1->click();
      EXPECT_FALSE(d->isVisible());
    });
    frmMain->ActionAbout->trigger();
    EXPECT_TRUE(box.isNull()) << "destroyed after its showing";
  }
}

} // namespace
