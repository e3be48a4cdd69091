// The two level meters, refreshed by the 20 ms tick.
#include <QCoreApplication>
#include <QScopedValueRollback>

#include "app/Main.h"
#include "audio/Sndtools.h"

using namespace AudioLib;

namespace {
// Lime on black, set only when something (a skin, a style) changed it: a
// palette change every 20 ms would restyle the bars fifty times a second.
void DressMeter(QProgressBar *bar) {
  static const QColor lime(0, 255, 0), black(0, 0, 0);
  QPalette p = bar->palette();
  if (p.color(QPalette::Highlight) == lime && p.color(QPalette::Base) == black &&
      p.color(QPalette::Window) == black)
    return;
  p.setColor(QPalette::Highlight, lime);
  p.setColor(QPalette::Base, black);
  p.setColor(QPalette::Window, black);
  bar->setPalette(p);
}
} // namespace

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
  DressMeter(frmMain->PBarLeft);
  DressMeter(frmMain->PBarRight);
  frmMain->PBarLeft->setValue(playing ? PeakLeft : 0);
  frmMain->PBarRight->setValue(playing ? PeakRight : 0);
  // Everything after this line may run nested: nothing here touches the
  // stream afterwards, since a nested tick may free or replace it.
  QCoreApplication::processEvents();
}
