#pragma once
// The engine with no main window: the modules it works with (Reg, ListMgr,
// Tools and the progress window) over a temporary program folder, and a
// display of plain controls handed to it as the program hands it the
// window's.
#include <QLabel>
#include "widgets/LevelMeter.h"
#include <QSlider>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "TestHelpers.h"
#include "audio/PlayerDisplay.h"

class TReg;
class TListMgr;
class TTools;
class TfrmProgress;

// The meters are made and clipped as the window makes them, so a grab of a
// holder shows what the window would. Shown, it lets the ticks run.
class TTestDisplay : public QWidget {
public:
  TTestDisplay();
  QLabel *Position, *Length, *File;
  QSlider *Bar;
  bool SeekOnChange = false;
  QWidget *LeftHolder, *RightHolder;
  TLevelMeter *Left, *Right;
  QTimer *PlayTimer, *VisTimer; // ticking into the engine, at the window's rates
  TPlayerDisplay Record();
};

class TEngineModules {
public:
  TEngineModules();
  ~TEngineModules();
  TTempProgramDir temp;
  QString appPath = temp.AppPath(), settingsFile = temp.SettingsFile();
  TTestDisplay display;

private:
  std::unique_ptr<TReg> reg_;
  std::unique_ptr<TListMgr> listMgr_;
  std::unique_ptr<TTools> tools_;
  std::unique_ptr<TfrmProgress> progress_;
};
