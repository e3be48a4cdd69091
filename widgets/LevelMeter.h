#pragma once
// The level meters' kit: the bar, its look and its dressing, shared by the
// window that shows the meters and the engine that moves them 50 times a
// second. Qt alone: no module of the program.
#include <QProgressBar>

class QObject;
class QStyle;

// A level meter's bar: a progress bar that shows no text.
QProgressBar *NewMeter(QWidget *parent);
// The meters' style, owned by owner: a flat bar in the palette's highlight
// colour on its base colour, cheap to repaint (see LevelMeter.cpp).
QStyle *NewMeterStyle(QObject *owner);
// The meters' look, stopped or playing: lime on black. Cheap enough for every
// tick: a bar made by NewMeter looks at its palette again only after a
// palette or style change.
void DressMeter(QProgressBar *bar);
