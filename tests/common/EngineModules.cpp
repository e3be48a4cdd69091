#include "EngineModules.h"

#include "audio/Progress.h"
#include "audio/Sndtools.h"
#include "library/Playlist.h"
#include "settings/Regdata.h"
#include "widgets/LevelMeter.h"

TTestDisplay::TTestDisplay() {
  resize(440, 60);
  Position = new QLabel(this);
  Length = new QLabel(this);
  File = new QLabel(this);
  Bar = new QSlider(Qt::Horizontal, this);
  Bar->setGeometry(0, 20, 400, 20);
  auto meter = [&](int x, TLevelMeter *&bar) {
    auto *holder = new QWidget(this);
    holder->setGeometry(x, 40, 200, 14);
    bar = new TLevelMeter(holder);
    bar->setGeometry(-1, -1, 202, 16);
    bar->setRange(0, 32768);
    DressMeter(bar);
    return holder;
  };
  LeftHolder = meter(0, Left);
  RightHolder = meter(220, Right);
  PlayTimer = new QTimer(this);
  PlayTimer->setInterval(1000);
  VisTimer = new QTimer(this);
  VisTimer->setInterval(20);
}

TPlayerDisplay TTestDisplay::Record() {
  return {this, Position, Length, File, Bar, &SeekOnChange, Left, Right, PlayTimer, VisTimer};
}

TEngineModules::TEngineModules() {
  reg_ = std::make_unique<TReg>(settingsFile);
  listMgr_ = std::make_unique<TListMgr>(appPath);
  listMgr_->OpenList(listMgr_->ListFile); // as the window does, without a tree to fill
  tools_ = std::make_unique<TTools>();
  tools_->Display = display.Record();
  QObject::connect(display.PlayTimer, &QTimer::timeout, tools_.get(), &TTools::UpdatePosition);
  QObject::connect(display.VisTimer, &QTimer::timeout, tools_.get(), &TTools::UpdateLevelMeters);
  progress_ = std::make_unique<TfrmProgress>();
}

TEngineModules::~TEngineModules() {
  progress_.reset();
  tools_->Display = {};
  tools_.reset();
  listMgr_.reset();
  reg_.reset();
}
