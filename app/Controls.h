#pragma once
// Small widgets standing in for the classic paint box, picture and panel.
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <functional>

// A paint box: paints through a handler and reports mouse moves and presses.
class TPaintBox : public QWidget {
  Q_OBJECT
public:
  explicit TPaintBox(QWidget *parent);
  std::function<void(TPaintBox *)> OnPaint;
  std::function<void(QWidget *, QMouseEvent *)> OnMouseMove;
  std::function<void(QWidget *, QMouseEvent *)> OnMousePress;

protected:
  void paintEvent(QPaintEvent *) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
};

// A panel: a plain filled rectangle that can report mouse moves (for dragging).
class TPanel : public QWidget {
  Q_OBJECT
public:
  explicit TPanel(QWidget *parent);
  void SetColor(const QColor &c);
  QColor Color() const { return color_; }
  std::function<void(QWidget *, QMouseEvent *)> OnMouseMove;
  std::function<void(QWidget *, QMouseEvent *)> OnMousePress;

protected:
  void paintEvent(QPaintEvent *) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;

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
