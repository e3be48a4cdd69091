#include "platform/ui/ColorText.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>

#include "platform/base/IntText.h"

namespace {

constexpr qint32 kSystem = qint32(0x80000000u);
constexpr qint32 kNone = 0x1FFFFFFF;
constexpr qint32 kDefault = 0x20000000;

struct TColorIdent {
  const char *name;
  qint32 value;
};

constexpr std::array<TColorIdent, 51> kIdents{{
    {"clBlack", 0x00000000},
    {"clMaroon", 0x00000080},
    {"clGreen", 0x00008000},
    {"clOlive", 0x00008080},
    {"clNavy", 0x00800000},
    {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},
    {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0},
    {"clRed", 0x000000FF},
    {"clLime", 0x0000FF00},
    {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},
    {"clFuchsia", 0x00FF00FF},
    {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF},
    {"clMoneyGreen", 0x00C0DCC0},
    {"clSkyBlue", 0x00F0CAA6},
    {"clCream", 0x00F0FBFF},
    {"clMedGray", 0x00A4A0A0},
    {"clScrollBar", kSystem | 0},
    {"clBackground", kSystem | 1},
    {"clActiveCaption", kSystem | 2},
    {"clInactiveCaption", kSystem | 3},
    {"clMenu", kSystem | 4},
    {"clWindow", kSystem | 5},
    {"clWindowFrame", kSystem | 6},
    {"clMenuText", kSystem | 7},
    {"clCaptionText", kSystem | 9},
    {"clActiveBorder", kSystem | 10},
    {"clInactiveBorder", kSystem | 11},
    {"clAppWorkSpace", kSystem | 12},
    {"clHighlight", kSystem | 13},
    {"clHighlightText", kSystem | 14},
    {"clBtnFace", kSystem | 15},
    {"clBtnShadow", kSystem | 16},
    {"clGrayText", kSystem | 17},
    {"clBtnText", kSystem | 18},
    {"clInactiveCaptionText", kSystem | 19},
    {"clBtnHighlight", kSystem | 20},
    {"cl3DDkShadow", kSystem | 21},
    {"cl3DLight", kSystem | 22},
    {"clInfoText", kSystem | 23},
    {"clInfoBk", kSystem | 24},
    {"clHotLight", kSystem | 26},
    {"clGradientActiveCaption", kSystem | 27},
    {"clGradientInactiveCaption", kSystem | 28},
    {"clMenuHighlight", kSystem | 29},
    {"clMenuBar", kSystem | 30},
    {"clNone", kNone},
    {"clDefault", kDefault},
}};

QPalette DesktopPalette() {
  // Without a GUI application object there is no desktop theme to follow.
  // qGuiApp would be a bad cast under a plain QCoreApplication.
  return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
             ? QGuiApplication::palette()
             : QPalette(QColor(0xF0, 0xF0, 0xF0));
}

// The desktop palette's counterpart of a system colour index.
QColor SystemColor(int index) {
  const QPalette p = DesktopPalette();
  using P = QPalette;
  switch (index) {
  case 0: return p.color(P::Button);                           // scroll bar
  case 1: return p.color(P::Window);                           // desktop
  case 2: return p.color(P::Active, P::Highlight);             // active caption
  case 3: return p.color(P::Mid);                              // inactive caption
  case 4: return p.color(P::Window);                           // menu
  case 5: return p.color(P::Base);                             // window
  case 6: return p.color(P::Shadow);                           // window frame
  case 7: return p.color(P::WindowText);                       // menu text
  case 8: return p.color(P::Text);                             // window text
  case 9: return p.color(P::Active, P::HighlightedText);       // caption text
  case 10: return p.color(P::Window);                          // active border
  case 11: return p.color(P::Window);                          // inactive border
  case 12: return p.color(P::Mid);                             // application work space
  case 13: return p.color(P::Highlight);                       // highlight
  case 14: return p.color(P::HighlightedText);                 // highlight text
  case 15: return p.color(P::Button);                          // button face
  case 16: return p.color(P::Dark);                            // button shadow
  case 17: return p.color(P::Disabled, P::WindowText);         // gray text
  case 18: return p.color(P::ButtonText);                      // button text
  case 19: return p.color(P::Inactive, P::HighlightedText);    // inactive caption text
  case 20: return p.color(P::Light);                           // button highlight
  case 21: return p.color(P::Shadow);                          // 3D dark shadow
  case 22: return p.color(P::Midlight);                        // 3D light
  case 23: return p.color(P::ToolTipText);                     // info text
  case 24: return p.color(P::ToolTipBase);                     // info background
  case 26: return p.color(P::Link);                            // hot light
  case 27: return p.color(P::Active, P::Highlight);            // gradient active caption
  case 28: return p.color(P::Mid);                             // gradient inactive caption
  case 29: return p.color(P::Highlight);                       // menu highlight
  case 30: return p.color(P::Window);                          // menu bar
  default: return p.color(P::Window);
  }
}

} // namespace

QColor ColorFromBgr(unsigned bgr) {
  return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

bool TryStringToColorValue(const QString &text, qint32 &value) {
  const QString t = text.trimmed();
  for (const auto &ident : kIdents)
    if (t.compare(QLatin1String(ident.name), Qt::CaseInsensitive) == 0) {
      value = ident.value;
      return true;
    }
  return ParseInt32(t, value);
}

QColor ColorFromValue(qint32 value) {
  if (value < 0)
    return SystemColor(value & 0xFF);
  if (value == kNone)
    return QColor(Qt::transparent);
  if (value == kDefault)
    return DesktopPalette().color(QPalette::Window);
  // The top byte of a plain colour only selects a display palette; the colour is the rest.
  return ColorFromBgr(unsigned(value) & 0xFFFFFF);
}

bool TryStringToColor(const QString &text, QColor &out) {
  qint32 v;
  if (!TryStringToColorValue(text, v))
    return false;
  out = ColorFromValue(v);
  return true;
}

QColor StringToColor(const QString &text, const QColor &def) {
  QColor c;
  return TryStringToColor(text, c) ? c : def;
}
