// Draws the five shipped skins: every button picture as a JPEG and the
// skindata.dat that names them. One geometry serves every skin; a skin is its
// row in kSchemes. Usage: skingen <Skins folder>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

#include "platform/ui/ColorText.h"

namespace {

struct TScheme {
  // The colour texts of skindata.dat ($00BBGGRR or identifiers), key order.
  const char *skin, *trim, *font, *selectFont, *selBg, *led, *ledFont, *que, *queFont;
  QColor face;  // the buttons' body
  QColor glyph; // captions and symbols
};

// Skin N is row N. Skin 0 carries the program's default colours.
const TScheme kSchemes[] = {
    // blue (default)
    {"$00B48246", "clBlack", "clBlack", "clWhite", "clBlack", "clBlack", "clLime", "$00B48246",
     "clWhite", QColor(58, 110, 160), QColor(255, 255, 255)},
    // light blue
    {"$00E6BE87", "$006E4628", "clBlack", "clWhite", "$00965A28", "$002D190A", "$00FFDC78",
     "$00FAF0E1", "$00462814", QColor(112, 172, 224), QColor(16, 40, 74)},
    // gray
    {"$00A09C98", "$00282828", "clBlack", "clWhite", "$00403C3C", "clBlack", "$0000B0FF",
     "$00D2CECC", "$00141414", QColor(178, 180, 184), QColor(34, 34, 38)},
    // green
    {"$0070AA66", "$00183214", "clBlack", "clWhite", "$001E4418", "$000A1808", "$0078FF96",
     "$00447A3E", "clWhite", QColor(70, 136, 78), QColor(255, 255, 255)},
    // coral
    {"$006A84F0", "$001E286E", "clBlack", "clWhite", "$00232D82", "$000A0C28", "$0078D2FF",
     "$00C0D4FA", "$00141950", QColor(222, 104, 80), QColor(255, 255, 255)},
};

bool IsLight(const QColor &c) { return c.lightnessF() > 0.6; }

// A raised, rounded button body on the toolbar's colour (JPEG has no
// transparency, so the corners are painted in the colour they sit on).
QImage Face(const TScheme &s, int w, int h, qreal radius) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(StringToColor(s.skin));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body(1.5, 1.5, w - 3, h - 3);
  QLinearGradient g(0, body.top(), 0, body.bottom());
  g.setColorAt(0, s.face.lighter(128));
  g.setColorAt(0.5, s.face);
  g.setColorAt(1, s.face.darker(125));
  p.setPen(QPen(s.face.darker(230), 1));
  p.setBrush(g);
  p.drawRoundedRect(body, radius, radius);
  // A thin highlight inside the top edge gives the body its lift.
  QColor shine(255, 255, 255, 110);
  p.setPen(QPen(shine, 1));
  p.drawLine(QPointF(body.left() + radius, body.top() + 1), QPointF(body.right() - radius, body.top() + 1));
  return img;
}

// Glyphs are drawn twice: a soft emboss one pixel below, then the glyph.
void Emboss(QPainter &p, const TScheme &s, const std::function<void(const QColor &)> &draw) {
  const QColor under = IsLight(s.glyph) ? QColor(0, 0, 0, 90) : QColor(255, 255, 255, 120);
  p.save();
  p.translate(0, 1);
  draw(under);
  p.restore();
  draw(s.glyph);
}

QImage Caption(const TScheme &s, int w, const QString &text) {
  QImage img = Face(s, w, 20, 4);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont f("DejaVu Sans");
  f.setPixelSize(10);
  f.setBold(true);
  f.setHintingPreference(QFont::PreferFullHinting);
  p.setFont(f);
  Emboss(p, s, [&](const QColor &c) {
    p.setPen(c);
    p.drawText(QRectF(0, 0, w, 19), Qt::AlignCenter, text);
  });
  return img;
}

using TGlyph = std::function<void(QPainter &, const QColor &)>;

QImage Symbol(const TScheme &s, int w, qreal radius, const TGlyph &glyph) {
  QImage img = Face(s, w, 20, radius);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  Emboss(p, s, [&](const QColor &c) { glyph(p, c); });
  return img;
}

// A triangle pointing right (dir 1) or left (dir -1) with its flat side at x.
void Triangle(QPainter &p, const QColor &c, qreal x, qreal cy, qreal width, qreal height, int dir) {
  QPainterPath path;
  path.moveTo(x, cy - height / 2);
  path.lineTo(x + dir * width, cy);
  path.lineTo(x, cy + height / 2);
  path.closeSubpath();
  p.fillPath(path, c);
}

// Symbol geometry: centred on the 81 x 20 body, 10 pixels tall.
constexpr qreal kMid = 40.5, kCy = 10, kH = 10;

const TGlyph kReverse = [](QPainter &p, const QColor &c) {
  Triangle(p, c, kMid, kCy, 8.5, kH, -1);
  Triangle(p, c, kMid + 8.5, kCy, 8.5, kH, -1);
};
const TGlyph kForward = [](QPainter &p, const QColor &c) {
  Triangle(p, c, kMid - 8.5, kCy, 8.5, kH, 1);
  Triangle(p, c, kMid, kCy, 8.5, kH, 1);
};
const TGlyph kPlay = [](QPainter &p, const QColor &c) { Triangle(p, c, kMid - 4, kCy, 9, kH, 1); };
const TGlyph kPause = [](QPainter &p, const QColor &c) {
  p.fillRect(QRectF(kMid - 4.5, kCy - kH / 2, 3, kH), c);
  p.fillRect(QRectF(kMid + 1.5, kCy - kH / 2, 3, kH), c);
};
const TGlyph kStop = [](QPainter &p, const QColor &c) {
  p.fillRect(QRectF(kMid - 4.5, kCy - 4.5, 9, 9), c);
};
const TGlyph kMinimize = [](QPainter &p, const QColor &c) {
  p.fillRect(QRectF(6, 12, 8, 2), c);
};
const TGlyph kExit = [](QPainter &p, const QColor &c) {
  p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(6.5, 6.5), QPointF(13.5, 13.5));
  p.drawLine(QPointF(13.5, 6.5), QPointF(6.5, 13.5));
};

bool Save(const QImage &img, const QString &path) {
  if (img.save(path, "JPEG", 95))
    return true;
  std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
  return false;
}

QByteArray SkinData() {
  QByteArray out = "[Settings]\r\nLastSkin=0\r\n";
  for (int n = 0; n < int(std::size(kSchemes)); ++n) {
    const TScheme &s = kSchemes[n];
    const QByteArray N = QByteArray::number(n);
    out += "\r\n[Skin" + N + "]\r\n";
    const std::pair<const char *, const char *> colours[] = {
        {"SkinColor", s.skin},     {"FontColor", s.font},       {"SelectFontColor", s.selectFont},
        {"SelBgColor", s.selBg},   {"TrimColor", s.trim},       {"LedColor", s.led},
        {"LedFontColor", s.ledFont}, {"QueColor", s.que},       {"QueFontColor", s.queFont}};
    for (const auto &[key, value] : colours)
      out += QByteArray(key) + "=" + value + "\r\n";
    const std::pair<const char *, const char *> pictures[] = {
        {"FilesName", "files"}, {"UtilsName", "utilities"}, {"HelpName", "help"},
        {"MinName", "minimize"}, {"ExitName", "exit"},      {"ReverseName", "reverse"},
        {"PlayName", "play"},   {"PauseName", "pause"},     {"StopName", "stop"},
        {"ForwardName", "forward"}};
    for (const auto &[key, stem] : pictures)
      out += QByteArray(key) + "=" + stem + N + ".jpg\r\n";
  }
  return out;
}

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: skingen <Skins folder>\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]) + "/";
  if (!QDir().mkpath(dir)) {
    std::fprintf(stderr, "skingen: cannot create %s\n", argv[1]);
    return 1;
  }
  bool ok = true;
  for (int n = 0; n < int(std::size(kSchemes)); ++n) {
    const TScheme &s = kSchemes[n];
    const QString N = QString::number(n);
    ok &= Save(Caption(s, 40, "Files"), dir + "files" + N + ".jpg");
    ok &= Save(Caption(s, 60, "Utilities"), dir + "utilities" + N + ".jpg");
    ok &= Save(Caption(s, 40, "Help"), dir + "help" + N + ".jpg");
    ok &= Save(Symbol(s, 20, 4, kMinimize), dir + "minimize" + N + ".jpg");
    ok &= Save(Symbol(s, 20, 4, kExit), dir + "exit" + N + ".jpg");
    ok &= Save(Symbol(s, 81, 5, kReverse), dir + "reverse" + N + ".jpg");
    ok &= Save(Symbol(s, 81, 5, kPlay), dir + "play" + N + ".jpg");
    ok &= Save(Symbol(s, 81, 5, kPause), dir + "pause" + N + ".jpg");
    ok &= Save(Symbol(s, 81, 5, kStop), dir + "stop" + N + ".jpg");
    ok &= Save(Symbol(s, 81, 5, kForward), dir + "forward" + N + ".jpg");
  }
  QFile ini(dir + "skindata.dat");
  const QByteArray data = SkinData();
  if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || ini.write(data) != data.size()) {
    std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(ini.fileName()));
    ok = false;
  }
  return ok ? 0 : 1;
}
