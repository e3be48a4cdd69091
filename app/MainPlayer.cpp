// Transport, now-playing display and the play queue of the main window.
#include "app/Main.h"

#include "audio/Sndtools.h"

void TfrmMain::InitPlayer() {}

void TfrmMain::AppendToQueue(const QString &caption, const QString &path) {
  auto *item = new QTreeWidgetItem(QueList, QStringList{caption, path});
  Q_UNUSED(item);
  QueTimer->start();
}

void TfrmMain::PlayNextInQueue() {}
void TfrmMain::QueListDblClick() {}
void TfrmMain::ActionPlayExecute() {}
void TfrmMain::ActionPauseExecute() {}
void TfrmMain::ActionStopExecute() {}
void TfrmMain::ActionBackExecute() {}
void TfrmMain::ActionForwardExecute() {}
void TfrmMain::TrackVolumeChange() {}
void TfrmMain::TrackPlayChange() {}
void TfrmMain::PlayTimerTimer() {}
void TfrmMain::VisTimerTimer() {}
void TfrmMain::QueTimerTimer() {}
