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
  PeakLeft = qMax(0, PeakLeft - 32768);
  PeakRight = qMax(0, PeakRight - 32768);
  const bool playing = ChannelState(PlayStream) == StatePlaying;
  if (playing) {
    const quint32 level = ChannelLevel(PlayStream);
    if (level != 0xFFFFFFFFu) {
      PeakLeft = qMax(PeakLeft, int(level & 0xFFFF));
      PeakRight = qMax(PeakRight, int(level >> 16));
    }
  }
  TfrmMain::DressMeter(frmMain->PBarLeft);
  TfrmMain::DressMeter(frmMain->PBarRight);
  frmMain->PBarLeft->setValue(playing ? PeakLeft : 0);
  frmMain->PBarRight->setValue(playing ? PeakRight : 0);
  // Everything after this line may run nested: nothing here touches the
  // stream afterwards, since a nested tick may free or replace it.
  QCoreApplication::processEvents();
}
