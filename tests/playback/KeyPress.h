#pragma once
// A key pressed and released on a widget of the active window as the window
// system delivers it,
// shortcuts first. (QTest's header cannot share a unit with the player
// fixture: the X11 interface it pulls in declares a Display of its own.)
#include <Qt>

class QWidget;

void PressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
