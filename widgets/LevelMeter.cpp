#include "widgets/LevelMeter.h"

#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionProgressBar>

namespace {
// A flat bar in the palette's highlight colour on its base colour, as a smooth
// classic progress bar is drawn. The meters change 50 times a second, so each
// change costs as little as it can: the bar covers every pixel itself
// (opaque), so nothing beneath it is redrawn, and a new level repaints only
// where it moves the bar's end by a pixel.
class TMeterStyle : public QProxyStyle {
public:
  void polish(QWidget *widget) override {
    QProxyStyle::polish(widget); // which clears the attribute on progress bars
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
  }
  int pixelMetric(PixelMetric metric, const QStyleOption *option,
                  const QWidget *widget) const override {
    if (metric == PM_ProgressBarChunkWidth)
      return 1;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
  QRect subElementRect(SubElement element, const QStyleOption *option,
                       const QWidget *widget) const override {
    if (element == SE_ProgressBarGroove || element == SE_ProgressBarContents)
      return option->rect;
    return QProxyStyle::subElementRect(element, option, widget);
  }
  void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                   const QWidget *widget) const override {
    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
    if (element != CE_ProgressBar || !bar) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    const QRect r = bar->rect;
    const qint64 span = qint64(bar->maximum) - bar->minimum;
    const qint64 done = qBound<qint64>(0, qint64(bar->progress) - bar->minimum, span);
    const int filled = span > 0 ? int(done * r.width() / span) : 0;
    painter->fillRect(r.x(), r.y(), filled, r.height(), bar->palette.color(QPalette::Highlight));
    painter->fillRect(r.x() + filled, r.y(), r.width() - filled, r.height(),
                      bar->palette.color(QPalette::Base));
  }
};

// It never shows its text, yet the bar asks for it each time it checks or
// paints a new level, 50 times a second, and the stock text formats three
// numbers through the system locale. It also remembers whether its colours
// still hold, so the tick need not read the palette back.
class TMeterBar : public QProgressBar {
public:
  using QProgressBar::QProgressBar;
  QString text() const override { return {}; }
  bool dressed = false;

protected:
  void changeEvent(QEvent *e) override {
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange)
      dressed = false;
    QProgressBar::changeEvent(e);
  }
};
} // namespace

QProgressBar *NewMeter(QWidget *parent) { return new TMeterBar(parent); }

QStyle *NewMeterStyle(QObject *owner) {
  auto *style = new TMeterStyle; // over the application's style, which it does not own
  style->setParent(owner);
  return style;
}

void DressMeter(QProgressBar *bar) {
  // A meter's palette is set only when a change undid the colours, since
  // setting it restyles the bar.
  auto *meter = dynamic_cast<TMeterBar *>(bar);
  if (meter && meter->dressed)
    return;
  static const QColor lime(0, 255, 0), black(0, 0, 0);
  QPalette p = bar->palette();
  if (p.color(QPalette::Highlight) != lime || p.color(QPalette::Base) != black ||
      p.color(QPalette::Window) != black) {
    p.setColor(QPalette::Highlight, lime);
    p.setColor(QPalette::Base, black);
    p.setColor(QPalette::Window, black);
    bar->setPalette(p);
  }
  if (meter)
    meter->dressed = true; // after the palette change it announced
}
