#pragma once
// The application object and the program's life: single-instance check,
// the modules in their start-up order, the message loop.
#include <QApplication>
#include <exception>
#include <memory>

#include "platform/base/DataFolder.h"

class TApplication : public QApplication {
  Q_OBJECT
public:
  TApplication(int &argc, char **argv);
  // No exception ever crosses the event loop: it goes to the error handler.
  bool notify(QObject *receiver, QEvent *event) override;
  static void HandleException(const std::exception &e);
};

// When the library's tree is filled at start-up: while the window is built,
// or once it is shown (TListMgr::FinishOpen), so that a large library is read
// while the window is built and shown.
enum class TLibraryFill { WhileBuilding, AfterShow };

// The long-lived modules, created in their start-up order (Reg, ListMgr,
// Tools, HelpMod, Skins, frmMain, frmProgress) and destroyed in reverse.
// folders: the install and the folder of the user's files (TProgramFolders);
// appPath: a portable program folder that is both, ending in "/";
// settingsFile: empty for the user's settings location.
class TModules {
public:
  explicit TModules(const TProgramFolders &folders, const QString &settingsFile = QString(),
                    TLibraryFill fill = TLibraryFill::WhileBuilding);
  explicit TModules(const QString &appPath, const QString &settingsFile = QString(),
                    TLibraryFill fill = TLibraryFill::WhileBuilding)
      : TModules(TProgramFolders{appPath, appPath}, settingsFile, fill) {}
  ~TModules();
  TModules(const TModules &) = delete;
  TModules &operator=(const TModules &) = delete;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The program entry; returns 0, or 2 for a command line it cannot take.
int KorvaneMain(int argc, char **argv);
