#include "app/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>

#include "audio/Sndtools.h"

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

void FillBitRateBox(QComboBox *box) {
  for (const int kbps : OfferedBitRates)
    box->addItem(QString::number(kbps));
}

void SelectBitRate(QComboBox *box, int stored) {
  const int item = box->findText(QString::number(stored));
  box->setCurrentIndex(item >= 0 ? item : box->findText(QString::number(DefaultBitRate)));
}

void TMp3Controls::Show(const TMp3Choice &c) const {
  SelectBitRate(bitRate, c.BitRate);
  crc->setChecked(c.Crc);
  original->setChecked(c.Original);
  priv->setChecked(c.Private);
}

TMp3Choice TMp3Controls::Read() const {
  return {bitRate->currentText().toInt(), crc->isChecked(), original->isChecked(),
          priv->isChecked()};
}

void TPreviewButton::Toggle(const QTreeWidget *list,
                            const std::function<void(const QString &)> &play) {
  if (Previewing()) {
    Tools->Stop();
    SetPreviewing(false);
    return;
  }
  const QList<QTreeWidgetItem *> selected = list->selectedItems();
  if (selected.isEmpty())
    return;
  SetPreviewing(true);
  play(selected.first()->text(0));
}
