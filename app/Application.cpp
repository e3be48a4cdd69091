#include "app/Application.h"

#include <QMessageBox>
#include <memory>
#include <stdexcept>

#include "app/Hlpmod.h"
#include "app/Main.h"
#include "audio/Progress.h"
#include "audio/Sndtools.h"
#include "library/Playlist.h"
#include "platform/InstanceGuard.h"
#include "settings/Regdata.h"
#include "skins/Skinsdata.h"

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception &e) {
    HandleException(e);
  } catch (...) {
    HandleException(std::runtime_error(""));
  }
  return false;
}

void TApplication::HandleException(const std::exception &e) {
  if (frmMain) {
    frmMain->AppException(e);
    return;
  }
  QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromUtf8(e.what()));
  QCoreApplication::exit(0);
}

namespace {

// The long-lived modules, created in this order and destroyed in reverse.
struct TModules {
  std::unique_ptr<TReg> reg;
  std::unique_ptr<TListMgr> listMgr;
  std::unique_ptr<TTools> tools;
  std::unique_ptr<THelpMod> helpMod;
  std::unique_ptr<TSkins> skins;
  std::unique_ptr<TfrmMain> main;
  std::unique_ptr<TfrmProgress> progress;

  explicit TModules(const QString &appPath) {
    reg = std::make_unique<TReg>();
    listMgr = std::make_unique<TListMgr>(appPath);
    tools = std::make_unique<TTools>();
    helpMod = std::make_unique<THelpMod>(appPath);
    skins = std::make_unique<TSkins>(appPath);
    main = std::make_unique<TfrmMain>();
    progress = std::make_unique<TfrmProgress>(main.get());
  }
  ~TModules() {
    progress.reset();
    main.reset();
    skins.reset();
    helpMod.reset();
    tools.reset();
    listMgr.reset();
    reg.reset();
  }
};

} // namespace

int KorvaneMain(int argc, char **argv) {
  // A running first instance takes our first argument and comes to the front.
  if (TInstanceGuard::SendToFirst(argc > 1, argc > 1 ? QByteArray(argv[1]) : QByteArray()))
    return 0;

  TApplication app(argc, argv);
  QApplication::setApplicationName("Korvane");
  QApplication::setApplicationDisplayName("Korvane");

  auto guard = std::make_unique<TInstanceGuard>();
  guard->Listen();

  try {
    TModules modules(QApplication::applicationDirPath() + "/");
    guard->OnHandOver = [](quint32 tag, const QByteArray &data) {
      return frmMain ? frmMain->WMCopyData(tag, data) : 0;
    };
    guard->OnBringToFront = [] {
      if (frmMain)
        frmMain->BringToFront();
    };
    frmMain->show();
    app.exec();
    // Released before the modules go, so a start during tear-down becomes a first instance.
    guard.reset();
  } catch (const std::exception &e) {
    QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromUtf8(e.what()));
  }
  return 0;
}
