// The two level meters, refreshed by the 20 ms tick.
#include <QCoreApplication>
#include <QTimer>
#include <QScopedValueRollback>

#include "audio/Sndtools.h"
#include "widgets/LevelMeter.h"

using namespace AudioLib;

void TTools::ResetMeters() {
  if (!Display.Window)
    return;
  Display.Left->setValue(0);
  Display.Right->setValue(0);
  Display.VisTimer->stop();
}

void TTools::UpdateLevelMeters() {
  // The pump below may run this tick's own timer again: one at a time.
  if (inLevelTick_)
    return;
  const QScopedValueRollback<bool> busy(inLevelTick_, true);
  // The peaks fall by full scale each tick, so a paused or stopped channel
  // (level 0) or none (all ones) shows empty meters. One call on the channel:
  // each call first renders the sound due by then.
  PeakLeft = qMax(0, PeakLeft - 32768);
  PeakRight = qMax(0, PeakRight - 32768);
  const quint32 level = ChannelLevel(PlayStream);
  if (level != 0xFFFFFFFFu) {
    PeakLeft = qMax(PeakLeft, int(level & 0xFFFF));
    PeakRight = qMax(PeakRight, int(level >> 16));
  }
  if (Display.Window) {
    DressMeter(Display.Left);
    DressMeter(Display.Right);
    Display.Left->setValue(PeakLeft);
    Display.Right->setValue(PeakRight);
  }
  // Everything after this line may run nested: nothing here touches the
  // stream afterwards, since a nested tick may free or replace it.
  QCoreApplication::processEvents();
}
