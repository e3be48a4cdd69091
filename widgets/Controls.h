#pragma once
// The widget kit of the program's windows: small widgets standing in for the
// classic paint box, picture and panel. Qt alone: no module of the program.
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <utility>

class QPushButton;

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

// A form's OK and Cancel buttons, OK (the default button) at (left, top) and
// Cancel beside it.
std::pair<QPushButton *, QPushButton *> OkCancelButtons(QWidget *form, int left, int top);

// Sets a control's place (left, top, width, height) as a form definition gives it.
template <class W> W *Place(W *w, int x, int y, int cw, int ch) {
  w->setGeometry(x, y, cw, ch);
  return w;
}
