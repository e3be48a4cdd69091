#include "KeyPress.h"

#include <QApplication>
#include <QTest>

void PressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  // Shortcuts go to the active window only, which offscreen no window becomes by itself.
  QApplication::setActiveWindow(widget->window());
  QTest::keyClick(widget, key, modifiers);
}
