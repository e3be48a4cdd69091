#include "app/Controls.h"

#include <QMouseEvent>
#include <QPainter>

TPaintBox::TPaintBox(QWidget *parent) : QWidget(parent) { setMouseTracking(false); }

void TPaintBox::paintEvent(QPaintEvent *) {
  if (OnPaint)
    OnPaint(this);
}

void TPaintBox::mouseMoveEvent(QMouseEvent *e) {
  if (OnMouseMove)
    OnMouseMove(this, e);
}

void TPaintBox::mousePressEvent(QMouseEvent *e) {
  if (OnMousePress)
    OnMousePress(this, e);
}

TPanel::TPanel(QWidget *parent) : QWidget(parent) {}

void TPanel::SetColor(const QColor &c) {
  color_ = c;
  update();
}

void TPanel::paintEvent(QPaintEvent *) {
  if (!color_.isValid())
    return;
  QPainter p(this);
  p.fillRect(rect(), color_);
}

void TPanel::mouseMoveEvent(QMouseEvent *e) {
  if (OnMouseMove)
    OnMouseMove(this, e);
}

void TPanel::mousePressEvent(QMouseEvent *e) {
  if (OnMousePress)
    OnMousePress(this, e);
}

TImage::TImage(QWidget *parent, bool autoSize) : QLabel(parent), AutoSize(autoSize) {
  setScaledContents(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TImage::SetPicture(const QPixmap &p) {
  picture_ = p;
  setPixmap(p);
  if (AutoSize && !p.isNull())
    resize(p.size());
}

void TImage::mousePressEvent(QMouseEvent *e) {
  pressed_ = e->button() == Qt::LeftButton;
  emit MouseDown(e);
}

void TImage::mouseReleaseEvent(QMouseEvent *e) {
  bool wasPressed = pressed_;
  pressed_ = false;
  if (wasPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
    emit Clicked();
}
