#pragma once
// Small widgets standing in for the classic paint box, picture and panel.
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

#include "settings/EncoderSettings.h"

class QCheckBox;
class QComboBox;

// A widget that reports its mouse presses, moves and releases to handlers,
// also those a child let through to it.
class TMouseArea : public QWidget {
  Q_OBJECT
public:
  explicit TMouseArea(QWidget *parent) : QWidget(parent) {}
  std::function<void(QWidget *, QMouseEvent *)> OnMouseMove;
  std::function<void(QWidget *, QMouseEvent *)> OnMousePress;
  std::function<void(QWidget *, QMouseEvent *)> OnMouseUp;

protected:
  void mouseMoveEvent(QMouseEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
};

// A paint box: paints through a handler.
class TPaintBox : public TMouseArea {
  Q_OBJECT
public:
  explicit TPaintBox(QWidget *parent) : TMouseArea(parent) {}
  std::function<void(TPaintBox *)> OnPaint;

protected:
  void paintEvent(QPaintEvent *) override;
};

// A panel: a plain filled rectangle.
class TPanel : public TMouseArea {
  Q_OBJECT
public:
  explicit TPanel(QWidget *parent) : TMouseArea(parent) {}
  void SetColor(const QColor &c);
  QColor Color() const { return color_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QColor color_;
};

// A picture: shows a bitmap; keeps its layout size while it has none.
// AutoSize pictures take the size of the bitmap they are given.
class TImage : public QLabel {
  Q_OBJECT
public:
  TImage(QWidget *parent, bool autoSize);
  void SetPicture(const QPixmap &p);
  bool HasPicture() const { return !picture_.isNull(); }
  const QPixmap &Picture() const { return picture_; }
  bool AutoSize;

signals:
  void MouseDown(QMouseEvent *e); // any button
  void Clicked();                 // left button pressed and released inside

protected:
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;

private:
  QPixmap picture_;
  bool pressed_ = false;
};

// The converters' and the ripper's preview button: its own caption while
// idle, "Stop Preview" while the preview it started plays.
class TPreviewButton : public QPushButton {
public:
  TPreviewButton(const QString &idleCaption, QWidget *parent)
      : QPushButton(idleCaption, parent), idle_(idleCaption) {}
  bool Previewing() const { return text() != idle_; }
  void SetPreviewing(bool on) { setText(on ? "Stop Preview" : idle_); }
  // A click: stops the running preview, or starts one of the list's first
  // selected item (the text of its first column) through play.
  void Toggle(const QTreeWidget *list, const std::function<void(const QString &)> &play);

private:
  QString idle_;
};

// Sets a control's place (left, top, width, height) as a form definition gives it.
template <class W> W *Place(W *w, int x, int y, int cw, int ch) {
  w->setGeometry(x, y, cw, ch);
  return w;
}

// An MP3 bit-rate box: filled with the offered rates, then set to a stored
// rate, or to the default one when the stored is none of them.
void FillBitRateBox(QComboBox *box);
void SelectBitRate(QComboBox *box, int stored);

// The MP3 settings controls of the ripper, the WAV-to-MP3 converter and the
// preferences: a bit-rate box and the three header bits.
struct TMp3Controls {
  QComboBox *bitRate;
  QCheckBox *crc, *original, *priv;
  void Show(const TMp3Choice &c) const;
  TMp3Choice Read() const;
};
