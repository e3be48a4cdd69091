#include "widgets/Controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

void TMouseArea::mouseMoveEvent(QMouseEvent *e) {
  if (OnMouseMove)
    OnMouseMove(this, e);
}

void TMouseArea::mousePressEvent(QMouseEvent *e) {
  if (OnMousePress)
    OnMousePress(this, e);
}

void TMouseArea::mouseReleaseEvent(QMouseEvent *e) {
  if (OnMouseUp)
    OnMouseUp(this, e);
}

void TPaintBox::paintEvent(QPaintEvent *) {
  if (OnPaint)
    OnPaint(this);
}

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

std::pair<QPushButton *, QPushButton *> OkCancelButtons(QWidget *form, int left, int top) {
  auto *ok = new QPushButton("OK", form);
  ok->setGeometry(left, top, 75, 25);
  ok->setDefault(true);
  auto *cancel = new QPushButton("Cancel", form);
  cancel->setGeometry(left + 86, top, 75, 25);
  return {ok, cancel};
}
