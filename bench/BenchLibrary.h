#pragma once
// A library manager over a temporary program folder, filling a shown tree
// as the main window's: what the library figures measure.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "BenchReport.h"
#include "library/Playlist.h"
#include "settings/Regdata.h"

struct TBenchLibrary {
  QTemporaryDir dir;
  QString app = dir.path() + "/";
  TReg reg{app + "settings.conf"};
  TListMgr mgr{app};
  QTreeWidget tree;
  TBenchLibrary() {
    tree.setHeaderHidden(true);
    tree.setUniformRowHeights(true);
    tree.resize(720, 400);
    tree.show();
    mgr.Tree = &tree;
  }
  // One operation until the tree has been painted, ms.
  template <class F> double Time(F op) {
    const double t0 = BenchNow();
    op();
    tree.repaint();
    QCoreApplication::processEvents();
    return (BenchNow() - t0) * 1000;
  }
};
