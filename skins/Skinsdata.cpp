#include "skins/Skinsdata.h"

TSkins *Skins = nullptr;

TSkins::TSkins(const QString &appPath, QObject *parent) : QObject(parent), AppPath(appPath) {
  Skins = this;
}
TSkins::~TSkins() {
  if (Skins == this)
    Skins = nullptr;
}
void TSkins::LoadSkin(int number) { SkinNumber = number; }
void TSkins::SaveSkin() {}
