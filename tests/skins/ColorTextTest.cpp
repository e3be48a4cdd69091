// Colour texts: identifiers in any case, decimal and "$" numbers in blue,
// green, red order, system colours from the desktop palette, and refusals.
#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include "platform/ui/ColorText.h"

namespace {

TEST(ColorText, IdentifiersAndNumbers) {
  struct Case {
    const char *text;
    QColor expected;
  } cases[] = {
      {"clBlack", QColor(0, 0, 0)},
      {"clblack", QColor(0, 0, 0)},
      {"CLWHITE", QColor(255, 255, 255)},
      {"clMaroon", QColor(0x80, 0, 0)},
      {"clNavy", QColor(0, 0, 0x80)},
      {"clMoneyGreen", QColor(0xC0, 0xDC, 0xC0)},
      {"clSkyBlue", QColor(0xA6, 0xCA, 0xF0)},
      {"clCream", QColor(0xFF, 0xFB, 0xF0)},
      {"clMedGray", QColor(0xA0, 0xA0, 0xA4)},
      {"$00FF0000", QColor(0, 0, 255)},
      {"$00b48246", QColor(0x46, 0x82, 0xB4)},
      {"$FF", QColor(255, 0, 0)},
      {"255", QColor(255, 0, 0)},
      {"16744448", QColor(0, 128, 255)},
      {"  clLime ", QColor(0, 255, 0)},
  };
  for (const auto &c : cases) {
    QColor got;
    ASSERT_TRUE(TryStringToColor(c.text, got)) << c.text;
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

TEST(ColorText, SystemColoursFollowTheDesktopPalette) {
  const QPalette p = QGuiApplication::palette();
  struct Case {
    const char *text;
    QColor expected;
  } cases[] = {
      {"clBtnFace", p.color(QPalette::Button)},
      {"clbtnface", p.color(QPalette::Button)},
      {"$8000000F", p.color(QPalette::Button)},
      {"-2147483633", p.color(QPalette::Button)},
      {"clWindow", p.color(QPalette::Base)},
      {"clHighlight", p.color(QPalette::Highlight)},
      {"clHighlightText", p.color(QPalette::HighlightedText)},
      {"clBtnText", p.color(QPalette::ButtonText)},
      {"clInfoBk", p.color(QPalette::ToolTipBase)},
      {"clNone", QColor(Qt::transparent)},
  };
  for (const auto &c : cases)
    EXPECT_EQ(StringToColor(c.text, Qt::red), c.expected) << c.text;

  qint32 v = 0;
  ASSERT_TRUE(TryStringToColorValue("clMenuBar", v));
  EXPECT_EQ(quint32(v), 0x8000001Eu);
  ASSERT_TRUE(TryStringToColorValue("clDefault", v));
  EXPECT_EQ(v, 0x20000000);
}

TEST(ColorText, TextThatIsNoColourIsRefused) {
  for (const char *text : {"", "red", "Black", "cl Black", "clBlackish", "clWindowText", "$",
                           "$GG", "$00FF00FG", "0xFF", "12abc", "1.5", "$100000000",
                           "99999999999"}) {
    QColor got(Qt::cyan);
    EXPECT_FALSE(TryStringToColor(text, got)) << '"' << text << '"';
    EXPECT_EQ(StringToColor(text, Qt::magenta), QColor(Qt::magenta)) << text;
  }
}

} // namespace
