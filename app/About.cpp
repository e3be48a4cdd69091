#include "app/About.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <cmath>

#include "platform/desktop/ShellOpen.h"
#include "platform/ui/ColorText.h"
#include "platform/ui/Fonts.h"
#include "widgets/Controls.h"

namespace {
const char *const kCredits =
    "Korvane keeps, plays, rips and converts your music.\n"
    "\n"
    "Built on the work of free software projects:\n"
    "Qt for the windows and controls;\n"
    "libmpg123 for decoding MP3 files;\n"
    "libsndfile and libsoxr for reading and resampling WAV files;\n"
    "SDL for sound output;\n"
    "libcdio and libcdio-paranoia for reading audio CDs;\n"
    "LAME for encoding MP3 files, when it is installed.\n"
    "\n"
    "Thank you to everyone who writes, tests and packages them.";

// The banner: a row of level bars rising to the right on the skin's blue.
QPixmap Banner(int w, int h) {
  QPixmap pm(w, h);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0, QColor(22, 46, 86));
  g.setColorAt(1, QColor(70, 130, 180));
  p.fillRect(pm.rect(), g);
  for (int i = 0; i < 24; ++i) {
    const qreal bar = 8 + (h - 20) * (0.5 + 0.5 * std::sin(i * 0.55)) * (i + 8) / 32.0;
    p.fillRect(QRectF(w - 20 - (24 - i) * 9, h - 6 - bar, 6, bar), QColor(140, 200, 255, 150));
  }
  QFont f = ClassicFont("Verdana", -26);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(16, 0, w, h), Qt::AlignVCenter | Qt::AlignLeft, "Korvane");
  return pm;
}
} // namespace

TFormAbout::TFormAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("FormAbout");
  const QString title = QCoreApplication::applicationName();
  setWindowTitle("About " + title);
  setFixedSize(400, 283);
  setFont(FormFont());
  setMouseTracking(true);

  Image2 = Place(new QLabel(this), 0, 0, 400, 60);
  Image2->setPixmap(Banner(400, 60));

  Label1 = Place(new QLabel(title, this), 75, 64, 250, 25);
  Label1->setAlignment(Qt::AlignCenter);
  QFont big = ClassicFont("Tahoma", -16);
  big.setBold(true);
  Label1->setFont(big);

  LabVersion = Place(new QLabel(this), 72, 104, 257, 17);
  LabVersion->setAlignment(Qt::AlignCenter);

  Label4 = Place(new QLabel(QUrl(WebAddress).host(), this), 143, 120, 114, 17);
  Label4->setAlignment(Qt::AlignCenter);
  Label4->setCursor(Qt::PointingHandCursor);
  Label4->setMouseTracking(true);
  Label4->installEventFilter(this);
  SetLinkColor(LinkColor);

  Memo1 = Place(new QPlainTextEdit(kCredits, this), 16, 152, 369, 89);
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setFocusPolicy(Qt::NoFocus);
  QPalette memo = Memo1->palette();
  memo.setColor(QPalette::Base, palette().color(QPalette::Window));
  Memo1->setPalette(memo);

  Button1 = Place(new QPushButton("OK", this), 160, 248, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &TFormAbout::Button1Click);

  ShowVersion();

  if (QScreen *scr = QGuiApplication::primaryScreen()) {
    const QRect desk = scr->availableGeometry();
    move(desk.center() - rect().center());
  }
}

QString TFormAbout::VersionLine(const QString &version) {
  const QStringList n = version.split('.');
  auto part = [&](int i) { return i < n.size() ? QString::number(n[i].toUInt()) : "0"; };
  return "Version: " + part(0) + "." + part(1) + "  Release " + part(2) + "  Build (" +
         part(3) + ")";
}

void TFormAbout::ShowVersion() { LabVersion->setText(VersionLine(KORVANE_VERSION)); }

void TFormAbout::Button1Click() { accept(); }

void TFormAbout::SetLinkColor(unsigned bgr) {
  QPalette p = Label4->palette();
  p.setColor(QPalette::WindowText, ColorFromBgr(bgr));
  Label4->setPalette(p);
}

void TFormAbout::Label4MouseMove() { SetLinkColor(LinkHotColor); }

void TFormAbout::FormMouseMove() { SetLinkColor(LinkColor); }

void TFormAbout::Label4Click() { ShellOpen(WebAddress); }

bool TFormAbout::eventFilter(QObject *watched, QEvent *e) {
  if (watched == Label4) {
    if (e->type() == QEvent::MouseMove) {
      Label4MouseMove();
      return true;
    }
    if (e->type() == QEvent::MouseButtonPress)
      return true; // the label takes the press, so the release comes back to it
    if (e->type() == QEvent::MouseButtonRelease) {
      auto *m = static_cast<QMouseEvent *>(e);
      if (m->button() == Qt::LeftButton && Label4->rect().contains(m->position().toPoint()))
        Label4Click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TFormAbout::mouseMoveEvent(QMouseEvent *e) {
  FormMouseMove();
  QDialog::mouseMoveEvent(e);
}
