#pragma once
// What the queue does, as a test hears it: the engine's reports with the
// queue's cursor at each.
#include <QObject>
#include <QStringList>
#include <vector>

#include "app/Main.h"
#include "audio/Sndtools.h"

inline int Selected() {
  const auto sel = frmMain->QueList->selectedItems();
  return sel.isEmpty() ? -1 : frmMain->QueList->indexOfTopLevelItem(sel.first());
}

// What the engine reports, as the queue and the media controls hear it, with
// the queue's cursor at each report.
struct TReports {
  QStringList list;
  std::vector<QMetaObject::Connection> wired;
  TReports() {
    auto add = [this](const QString &what) { list << what + "@" + QString::number(frmMain->QueueCursor()); };
    wired.push_back(QObject::connect(Tools, &TTools::SongStarted, [add](const QString &, const QString &c) {
      add("start " + c);
    }));
    wired.push_back(QObject::connect(Tools, &TTools::SongJoined, [add](const QString &, const QString &c) {
      add("join " + c);
    }));
    wired.push_back(QObject::connect(Tools, &TTools::SongEnded, [add] { add("end"); }));
  }
  ~TReports() {
    for (const auto &c : wired)
      QObject::disconnect(c);
  }
};

