#include "library/Playlist.h"

#include <QDir>

TListMgr *ListMgr = nullptr;

TListMgr::TListMgr(const QString &appPath, QObject *parent)
    : QObject(parent), AppPath(appPath), ListFile(appPath + "deflist.dat") {
  ListMgr = this;
  QDir().mkpath(AppPath + "Ripped");
  LoadSettings();
}

TListMgr::~TListMgr() {
  if (ListMgr == this)
    ListMgr = nullptr;
}

void TListMgr::OpenList(const QString &) {}

void TListMgr::LoadSettings() { RipPath = AppPath + "Ripped/"; }
