#include "app/Hlpmod.h"

THelpMod *HelpMod = nullptr;

THelpMod::THelpMod(const QString &appPath, QObject *parent) : QObject(parent), AppPath(appPath) {
  HelpMod = this;
}
THelpMod::~THelpMod() {
  if (HelpMod == this)
    HelpMod = nullptr;
}
