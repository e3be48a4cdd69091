#pragma once
// The music library manager: the song records of deflist.dat, the tree they
// fill, the in-memory copies of the MP3 and rip-folder settings.
#include <QObject>
#include <QString>

class QTreeWidget;

class TListMgr : public QObject {
  Q_OBJECT
public:
  // appPath: the program folder, ending in "/".
  explicit TListMgr(const QString &appPath, QObject *parent = nullptr);
  ~TListMgr() override;

  QString AppPath;
  QString ListFile; // AppPath + "deflist.dat"
  QTreeWidget *Tree = nullptr; // the tree the library fills (the main window's)

  // Settings copies (from Reg).
  QString RipPath;
  int BitRate = 256;
  QString BitRateText = "256";
  bool Mp3Crc = false, Mp3Original = false, Mp3Private = false;

  void OpenList(const QString &fileName);
  void LoadSettings();
};

extern TListMgr *ListMgr;
