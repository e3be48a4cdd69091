#pragma once
// The skin manager: colour schemes and button pictures from Skins/skindata.dat.
#include <QObject>
#include <QString>

class TSkins : public QObject {
  Q_OBJECT
public:
  // appPath: the program folder, ending in "/".
  explicit TSkins(const QString &appPath, QObject *parent = nullptr);
  ~TSkins() override;

  QString AppPath;
  int SkinNumber = 0;

  void LoadSkin(int number);
  void SaveSkin();
};

extern TSkins *Skins;
