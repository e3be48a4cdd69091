#include "app/Application.h"

#include <QFileInfo>
#include <memory>
#include <stdexcept>

#include "app/Hlpmod.h"
#include "app/Main.h"
#include "app/Mpris.h"
#include "audio/Progress.h"
#include "audio/Sndtools.h"
#include "library/Playlist.h"
#include "platform/InstanceGuard.h"
#include "platform/Prompts.h"
#include "settings/Regdata.h"
#include "skins/Skinsdata.h"

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

namespace {
// The plain error display for errors before the main window can report them.
void ShowStartupError(const std::exception &e) {
  Prompts().MessageBox(nullptr, QString::fromUtf8(e.what()), QApplication::applicationName(),
                       TPrompts::IconError);
}
} // namespace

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
  ShowStartupError(e);
  QCoreApplication::exit(0);
}

struct TModules::Impl {
  std::unique_ptr<TReg> reg;
  std::unique_ptr<TListMgr> listMgr;
  std::unique_ptr<TTools> tools;
  std::unique_ptr<THelpMod> helpMod;
  std::unique_ptr<TSkins> skins;
  std::unique_ptr<TfrmMain> main;
  std::unique_ptr<TfrmProgress> progress;
};

TModules::TModules(const QString &appPath, const QString &settingsFile, TLibraryFill fill) : impl_(new Impl) {
  impl_->reg = std::make_unique<TReg>(settingsFile);
  impl_->listMgr = std::make_unique<TListMgr>(appPath);
  impl_->listMgr->DeferFirstOpen = fill == TLibraryFill::AfterShow;
  impl_->tools = std::make_unique<TTools>();
  impl_->helpMod = std::make_unique<THelpMod>(appPath);
  impl_->skins = std::make_unique<TSkins>(appPath);
  impl_->main = std::make_unique<TfrmMain>();
  impl_->progress = std::make_unique<TfrmProgress>(impl_->main.get());
}

TModules::~TModules() {
  impl_->progress.reset();
  impl_->main.reset();
  impl_->skins.reset();
  impl_->helpMod.reset();
  impl_->tools.reset();
  impl_->listMgr.reset();
  impl_->reg.reset();
}

int KorvaneMain(int argc, char **argv) {
  // A running first instance takes our first argument and comes to the front.
  // The path goes out absolute: the first instance runs in another folder.
  QByteArray handOver;
  if (argc > 1)
    handOver = QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath().toUtf8();
  TInstanceLock lock;
  if (TInstanceGuard::HandOverOrLock(lock, argc > 1, handOver))
    return 0;

  // The library beside the program is read from here on, while the rest starts.
  if (const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); !exe.isEmpty())
    TListMgr::ReadAhead(QFileInfo(exe).path() + "/");

  TApplication app(argc, argv);
  QApplication::setApplicationName("Korvane");
  // The window belongs to the menu entry's launcher (its icon in task bars).
  QGuiApplication::setDesktopFileName("korvane");

  auto guard = std::make_unique<TInstanceGuard>();
  try {
    TModules modules(QApplication::applicationDirPath() + "/", QString(), TLibraryFill::AfterShow);
    TMprisBridge mpris; // the desktop's media controls; off the bus when there is none
    guard->OnHandOver = [](quint32 tag, const QByteArray &data) {
      return frmMain ? frmMain->WMCopyData(tag, data) : 0;
    };
    guard->OnBringToFront = [] {
      if (frmMain)
        frmMain->BringToFront();
    };
    // Only now: a hand-over taken while the modules were built (a prompt runs
    // the event loop) would find no window. Later starts wait for this.
    guard->Listen(std::move(lock));
    frmMain->show();
    // Before the first paint, and before any message is taken.
    ListMgr->FinishOpen();
    // An error already handled while the window was being built or shown ends the program here.
    if (!frmMain->Terminating())
      app.exec();
    // Released before the modules go, so a start during tear-down becomes a first instance.
    guard.reset();
  } catch (const std::exception &e) {
    // Not held while the box waits for the user: the next start must not wait for it.
    guard.reset();
    lock = TInstanceLock();
    ShowStartupError(e);
  }
  // A read no manager took, as the start failed first, ends while the
  // thread pool it works on is still there.
  TListMgr::DropReadAhead();
  return 0;
}
