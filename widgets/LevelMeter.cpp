#include "widgets/LevelMeter.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

TLevelMeter::TLevelMeter(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TLevelMeter::setRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = qMax(minimum, maximum);
  value_ = qBound(minimum_, value_, maximum_);
  filled_ = FillWidth(value_);
  update();
}

void TLevelMeter::setValue(int value) {
  if (value == value_ || value < minimum_ || value > maximum_)
    return;
  value_ = value;
  const int filled = FillWidth(value);
  if (filled == filled_)
    return;
  const QRect strip(qMin(filled, filled_), 0, qAbs(filled - filled_), height());
  filled_ = filled;
  // At once, as a progress bar does: the meters repaint apart, which costs
  // less than one repaint through the window that holds both.
  repaint(strip);
}

int TLevelMeter::FillWidth(int value) const {
  const qint64 span = qint64(maximum_) - minimum_;
  return span > 0 ? int((qint64(value) - minimum_) * width() / span) : 0;
}

void TLevelMeter::paintEvent(QPaintEvent *e) {
  QPainter painter(this);
  const QRect r = e->rect();
  const QRect fill = r & QRect(0, 0, filled_, height());
  const QRect rest = r & QRect(filled_, 0, width() - filled_, height());
  if (!fill.isEmpty())
    painter.fillRect(fill, palette().color(QPalette::Highlight));
  if (!rest.isEmpty())
    painter.fillRect(rest, palette().color(QPalette::Base));
}

void TLevelMeter::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  filled_ = FillWidth(value_);
}

void TLevelMeter::changeEvent(QEvent *e) {
  if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange)
    dressed = false;
  QWidget::changeEvent(e);
}

void DressMeter(TLevelMeter *meter) {
  // A meter's palette is set only when a change undid the colours, since
  // setting it repaints the meter.
  if (meter->dressed)
    return;
  static const QColor lime(0, 255, 0), black(0, 0, 0);
  QPalette p = meter->palette();
  if (p.color(QPalette::Highlight) != lime || p.color(QPalette::Base) != black ||
      p.color(QPalette::Window) != black) {
    p.setColor(QPalette::Highlight, lime);
    p.setColor(QPalette::Base, black);
    p.setColor(QPalette::Window, black);
    meter->setPalette(p);
  }
  meter->dressed = true; // after the palette change it announced
}
