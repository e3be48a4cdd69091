#include "platform/ui/WindowCover.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {
xcb_connection_t *X11Connection() {
  if (QGuiApplication::platformName() != "xcb")
    return nullptr;
  auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}
} // namespace

TWindowCover::TWindowCover(QWidget *window) : QObject(window), window_(window) {
  if (!X11Connection())
    return;
  window_->installEventFilter(this);
  QCoreApplication::instance()->installNativeEventFilter(this);
  Listen();
}

TWindowCover::~TWindowCover() {
  if (QCoreApplication::instance())
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TWindowCover::eventFilter(QObject *watched, QEvent *e) {
  // A new native window (the first showing, a change of its kind) knows
  // nothing of our interest yet.
  if (watched == window_ && (e->type() == QEvent::WinIdChange || e->type() == QEvent::Show))
    Listen();
  return false;
}

void TWindowCover::Listen() {
  xcb_connection_t *c = X11Connection();
  if (!c || !window_->testAttribute(Qt::WA_WState_Created))
    return;
  const auto w = xcb_window_t(window_->winId());
  if (w == listening_)
    return;
  // Added to the events Qt itself asked for, which it keeps.
  std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attrs(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
  if (!attrs)
    return;
  const uint32_t mask = attrs->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
  xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
  listening_ = w;
  Set(false); // until the server says otherwise
}

bool TWindowCover::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
  if (eventType != "xcb_generic_event_t" || !listening_)
    return false;
  const auto *e = static_cast<const xcb_generic_event_t *>(message);
  if ((e->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
    return false;
  const auto *v = reinterpret_cast<const xcb_visibility_notify_event_t *>(e);
  if (v->window == listening_)
    Set(v->state == XCB_VISIBILITY_FULLY_OBSCURED);
  return false; // Qt may want it too
}

void TWindowCover::Set(bool covered) {
  if (covered == covered_)
    return;
  covered_ = covered;
  emit CoveredChanged(covered);
}
