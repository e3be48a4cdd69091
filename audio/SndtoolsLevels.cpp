// The two level meters, refreshed by the 20 ms tick.
#include <QCoreApplication>
#include <QScopedValueRollback>

#include "app/Main.h"
#include "audio/Sndtools.h"

using namespace AudioLib;

void TTools::ResetMeters() {
  frmMain->PBarLeft->setValue(0);
  frmMain->PBarRight->setValue(0);
  frmMain->VisTimer->stop();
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
  TfrmMain::DressMeter(frmMain->PBarLeft);
  TfrmMain::DressMeter(frmMain->PBarRight);
  frmMain->PBarLeft->setValue(PeakLeft);
  frmMain->PBarRight->setValue(PeakRight);
  // Everything after this line may run nested: nothing here touches the
  // stream afterwards, since a nested tick may free or replace it.
  QCoreApplication::processEvents();
}
