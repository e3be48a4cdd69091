#include "KeyPress.h"

#include <QTest>

void PressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(widget, key, modifiers);
}
