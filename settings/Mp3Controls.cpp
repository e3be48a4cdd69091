#include "settings/Mp3Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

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

TMp3Choice TMp3Controls::Read(TMp3Choice base) const {
  base.BitRate = bitRate->currentText().toInt();
  base.Crc = crc->isChecked();
  base.Original = original->isChecked();
  base.Private = priv->isChecked();
  return base;
}

TMp3Controls NewMp3Controls(QWidget *group, const TMp3Places &at) {
  (new QLabel("Bitrate:", group))->setGeometry(at.caption);
  TMp3Controls c{new QComboBox(group), nullptr, nullptr, nullptr};
  c.bitRate->setGeometry(at.bitRate);
  FillBitRateBox(c.bitRate);
  c.crc = new QCheckBox("CRC Checksum", group);
  c.crc->setGeometry(at.crc);
  c.original = new QCheckBox("Original", group);
  c.original->setGeometry(at.original);
  c.priv = new QCheckBox("Private", group);
  c.priv->setGeometry(at.priv);
  return c;
}
