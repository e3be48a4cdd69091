#pragma once
// Whether a top-level window is wholly covered by other windows, where the
// window system says so: an X server reports it to a window that asks
// (VisibilityNotify). Under a compositor that keeps every window's picture,
// or on another platform, a window never reads as covered. For the GUI
// thread.
#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

class TWindowCover : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
public:
  // Watches `window`, a top-level widget that must outlive this watch; it
  // asks the server anew whenever the window gets a native window of its own.
  explicit TWindowCover(QWidget *window);
  ~TWindowCover() override;
  bool Covered() const { return covered_; }

signals:
  void CoveredChanged(bool covered);

protected:
  bool eventFilter(QObject *watched, QEvent *e) override;
  bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
  void Listen();
  void Set(bool covered);
  QWidget *window_;
  quint32 listening_ = 0; // the X window asked for its visibility, 0 for none
  bool covered_ = false;
};
