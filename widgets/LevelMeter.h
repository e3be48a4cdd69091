#pragma once
// The level meters' kit: the bar and its dressing, shared by the window that
// shows the meters and the engine that moves them 50 times a second. Qt
// alone: no module of the program.
#include <QWidget>

// A level meter: a bar filled to its value, in the palette's highlight colour
// on its base colour, as a smooth classic progress bar is drawn. A new value
// repaints at once, and only the strip between where the fill ended and where
// it ends now, when that moves by a pixel; the meter covers every pixel it
// owns (opaque), so nothing beneath it is redrawn. It shows no text and takes
// no input.
class TLevelMeter : public QWidget {
  Q_OBJECT
public:
  explicit TLevelMeter(QWidget *parent);
  // As a progress bar's: a value outside the range is ignored.
  void setRange(int minimum, int maximum);
  void setValue(int value);
  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  int value() const { return value_; }
  // Whether the colours still hold since the last DressMeter: a palette or
  // style change clears it.
  bool dressed = false;

protected:
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void changeEvent(QEvent *e) override;

private:
  int FillWidth(int value) const; // pixels of the bar filled at `value`

  int minimum_ = 0, maximum_ = 100, value_ = 0;
  int filled_ = 0; // the fill's width as shown
};

// The meters' look, stopped or playing: lime on black. Cheap enough for every
// tick: a meter looks at its palette again only after a palette or style change.
void DressMeter(TLevelMeter *meter);
