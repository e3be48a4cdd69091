#include "app/Application.h"

#include <QFileInfo>
#include <QTimer>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unistd.h>

#include "app/Hlpmod.h"
#include "app/Main.h"
#include "app/Mpris.h"
#include "audio/Progress.h"
#include "audio/Sndtools.h"
#include "library/Playlist.h"
#include "platform/base/DataFolder.h"
#include "platform/base/NativePath.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/InstanceGuard.h"
#include "platform/ui/Prompts.h"
#include "settings/Regdata.h"
#include "skins/Skinsdata.h"

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

namespace {
// The plain error display for errors before the main window can report them.
void ShowStartupError(const std::exception &e) {
  Prompts().MessageBox(nullptr, QString::fromUtf8(e.what()), QApplication::applicationName(),
                       TPrompts::IconError);
}

// "korvane --import PATH...": the files and folders named go into the library.
constexpr char kImportOption[] = "--import";
// Paths a message at most: a whole collection named file by file still goes over.
constexpr qsizetype kImportPathsPerMessage = 1000;

// An argument as an absolute path with its bytes kept: the first instance
// runs in another folder.
QByteArray AbsolutePath(const char *arg) {
  const QByteArray a(arg);
  char cwd[PATH_MAX];
  if (a.startsWith('/') || !getcwd(cwd, sizeof cwd))
    return a;
  return QByteArray(cwd) + '/' + a;
}

// True when a running first instance took the paths to import.
bool ImportOrLock(TInstanceLock &lock, const QList<QByteArray> &paths) {
  if (!TInstanceGuard::MessageOrLock(lock, TInstanceGuard::ImportBytes(paths.mid(0, kImportPathsPerMessage))))
    return false;
  for (qsizetype i = kImportPathsPerMessage; i < paths.size(); i += kImportPathsPerMessage)
    TInstanceGuard::SendMessageToFirst(TInstanceGuard::ImportBytes(paths.mid(i, kImportPathsPerMessage)));
  return true;
}

// Imported once the message loop runs, under the import's own window.
void ImportLater(const QList<QByteArray> &paths) {
  QStringList list;
  for (const QByteArray &p : paths)
    list << PathFromNative(p);
  QTimer::singleShot(0, ListMgr, [list] {
    if (ListMgr)
      ListMgr->ImportPaths(list);
  });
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

TModules::TModules(const TProgramFolders &folders, const QString &settingsFile, TLibraryFill fill)
    : impl_(new Impl) {
  impl_->reg = std::make_unique<TReg>(settingsFile);
  impl_->listMgr = std::make_unique<TListMgr>(folders.Data);
  if (fill == TLibraryFill::AfterShow)
    impl_->listMgr->DeferFirstOpen();
  impl_->tools = std::make_unique<TTools>();
  impl_->helpMod = std::make_unique<THelpMod>(folders.Program);
  impl_->skins = std::make_unique<TSkins>(folders.Program, folders.Data);
  impl_->main = std::make_unique<TfrmMain>();
  impl_->tools->Display = impl_->main->PlayerDisplay();
  impl_->progress = std::make_unique<TfrmProgress>(impl_->main.get());
}

TModules::~TModules() {
  impl_->progress.reset();
  impl_->tools->Display = {}; // the engine plays on unseen while the window goes
  impl_->main.reset();
  impl_->skins.reset();
  impl_->helpMod.reset();
  impl_->tools.reset();
  impl_->listMgr.reset();
  impl_->reg.reset();
}

namespace {
constexpr char kUsage[] =
    "Usage: korvane [FILE|PLAYLIST]...\n"
    "       korvane --import PATH...\n"
    "\n"
    "Plays the songs (MP3, WAV, FLAC and more) and the playlists (M3U, M3U8, PLS,\n"
    "XSPF) named, queued in order. When Korvane already runs, the first file goes\n"
    "to it and plays there at once.\n"
    "\n"
    "  --import PATH...  add the files and folders named to the library\n"
    "  --help            show this text and exit\n"
    "  --version         show the version and exit\n";

// --help and --version answer on standard output and end the program before
// any window, settings or running instance is touched. True when one was given.
bool AnsweredInfoOption(int argc, char **argv, int *exitCode) {
  if (argc < 2)
    return false;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    std::fputs(kUsage, stdout);
  else if (std::strcmp(argv[1], "--version") == 0)
    std::printf("korvane %s\n", KORVANE_VERSION);
  else
    return false;
  *exitCode = std::fflush(stdout) == 0 ? 0 : 1;
  return true;
}
} // namespace

int KorvaneMain(int argc, char **argv) {
  if (int code = 0; AnsweredInfoOption(argc, argv, &code))
    return code;
  const bool import = argc > 1 && std::strcmp(argv[1], kImportOption) == 0;
  QList<QByteArray> importPaths;
  for (int i = 2; import && i < argc; ++i)
    importPaths << AbsolutePath(argv[i]);
  if (import && importPaths.isEmpty()) {
    std::fprintf(stderr, "korvane: %s needs the files or folders to import\n", kImportOption);
    return 2;
  }
  // A running first instance takes our first argument and comes to the front.
  // The path goes out absolute: the first instance runs in another folder.
  QByteArray handOver;
  if (argc > 1 && !import)
    handOver = AbsolutePath(argv[1]);
  TInstanceLock lock;
  if (import ? ImportOrLock(lock, importPaths) : TInstanceGuard::HandOverOrLock(lock, argc > 1, handOver))
    return 0;

  // The library is read from here on, while the rest starts; a data folder
  // that cannot be made is told once a box can be shown.
  const TProgramFolders folders = ProgramFoldersFor(ProgramFolder());
  QString folderError;
  if (FillDataFolder(folders, &folderError))
    TListMgr::ReadAhead(folders.Data);

  // On X11 the window's pixels go to the server inside the requests rather
  // than through a shared-memory image: with one, each repaint of an area the
  // server may still be reading first waits for a round trip to it, and the
  // level meters repaint the same two small areas fifty times a second. What
  // the user has set stands.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
    qputenv("QT_XCB_NO_MITSHM", "1");

  // The paths to import are no songs to queue.
  int appArgc = import ? 1 : argc;
  TApplication app(appArgc, argv);
  QApplication::setApplicationName("Korvane");
  // The window belongs to the menu entry's launcher (its icon in task bars).
  QGuiApplication::setDesktopFileName(ProgramId);

  auto guard = std::make_unique<TInstanceGuard>();
  try {
    if (!folderError.isEmpty())
      throw std::runtime_error(folderError.toStdString());
    TModules modules(folders, QString(), TLibraryFill::AfterShow);
    TMprisBridge mpris; // the desktop's media controls; off the bus when there is none
    guard->OnHandOver = [](quint32 tag, const QByteArray &data) {
      return frmMain ? frmMain->WMCopyData(tag, data) : 0;
    };
    guard->OnImport = [](const QList<QByteArray> &paths) {
      ImportLater(paths);
      return int(paths.size());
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
    if (import)
      ImportLater(importPaths);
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
