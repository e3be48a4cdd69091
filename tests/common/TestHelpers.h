#pragma once
// Shared test seams: a scripted answerer for every prompt, a temporary program
// folder with all modules created in their start-up order, small fixtures.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <vector>
#include <memory>

#include <QProcessEnvironment>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "XServer.h"
#include "platform/ui/Prompts.h"

class QProcess;
class TModules;

// Answers prompts from queues and records what was asked. With empty queues a
// message box answers Ok, an input box and the file pickers answer "cancel".
class TScriptedPrompts : public TPrompts {
public:
  struct Shown {
    QString kind, caption, text; // a folder picker's text is its start folder
    Icon icon = IconNone;
    QWidget *owner = nullptr; // message boxes
  };
  std::vector<Shown> shown;
  std::deque<int> boxAnswers;
  std::deque<QString> inputAnswers; // a null QString means "cancel"
  std::deque<QStringList> fileAnswers;
  std::deque<QString> folderAnswers;
  // Runs while a message box is up, as the user's time before answering:
  // a real box runs an event loop of its own there.
  std::function<void()> whileBoxShows;

  // Installs itself in place of the prompts in force, and puts them back when it goes.
  TScriptedPrompts() : previous_(&Prompts()) { SetPrompts(this); }
  ~TScriptedPrompts() override { SetPrompts(previous_); }

  int MessageBox(QWidget *, const QString &text, const QString &caption, Icon icon,
                 Buttons) override;
  // Answered from boxAnswers too (an index; the last choice when none is left).
  int Choose(QWidget *, const QString &text, const QString &caption, Icon icon,
             const QStringList &choices) override;
  bool InputQuery(QWidget *, const QString &caption, const QString &prompt,
                  QString &value) override;
  QStringList OpenFiles(QWidget *, const QString &caption, const QString &, const QString &) override;
  QString OpenFile(QWidget *, const QString &caption, const QString &, const QString &) override;
  QString BrowseForFolder(QWidget *, const QString &caption, const QString &startDir) override;
  // Answered from fileAnswers as OpenFile is; recorded as "save".
  QString SaveFile(QWidget *, const QString &caption, const QString &, const QString &start) override;
  // Captions of the message boxes shown so far.
  QStringList BoxCaptions() const;

private:
  TPrompts *previous_;
};

// A temporary program folder (AppPath, ending in "/") and a settings file in it.
struct TTempProgramDir {
  QTemporaryDir dir;
  QString AppPath() const { return dir.path() + "/"; }
  QString SettingsFile() const { return dir.path() + "/settings/Korvane.conf"; }
  QString Path(const QString &rel) const { return dir.path() + "/" + rel; }
  void WriteFile(const QString &rel, const QByteArray &bytes) const;
  QByteArray ReadFile(const QString &rel) const;
};

// Every long-lived module, created in start-up order over a temporary program
// folder (or a given one) and destroyed in reverse order.
class TTestModules {
public:
  explicit TTestModules(const QString &appPath = QString(), const QString &settingsFile = QString());
  ~TTestModules();
  TTempProgramDir temp;
  QString appPath, settingsFile;

private:
  std::unique_ptr<TModules> modules_;
};

// Runs the event loop for ms milliseconds, or until pred() holds.
bool WaitFor(int ms, const std::function<bool()> &pred = nullptr);

// Path of the built program folder (build/korvane/).
QString BuiltProgramDir();

// The modal dialog in front, or nullptr.
QWidget *ActiveModalWidget();

// Runs act on the modal dialog of type D once it is shown; closes it
// afterwards if act left it open, so a test never hangs on a modal loop.
template <class D> void WhenShown(std::function<void(D *)> act, bool *seen = nullptr) {
  auto *poll = new QTimer;
  poll->setInterval(5);
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, act, tries, seen] {
    auto *d = qobject_cast<D *>(ActiveModalWidget());
    if (!d) {
      if (++*tries > 400) {
        ADD_FAILURE() << "the dialog did not open";
        poll->deleteLater();
        poll->stop();
      }
      return;
    }
    poll->stop();
    poll->deleteLater();
    if (seen)
      *seen = true;
    act(d);
    if (d->isVisible())
      d->reject();
  });
  poll->start();
}

// Copies the built program folder to dest, so a started program keeps its
// files there; the executable stays executable.
void CopyProgramDir(const QString &dest);
// Copies every file below src to the same place below dest.
void CopyTree(const QString &src, const QString &dest);

// A session bus of our own (dbus-daemon), on a socket in a folder.
class TPrivateBus {
public:
  TPrivateBus();
  ~TPrivateBus();
  // False when dbus-daemon is missing or did not start.
  bool Start(const QString &folder);
  QString address; // what DBUS_SESSION_BUS_ADDRESS takes

private:
  std::unique_ptr<QProcess> daemon_;
};

// Whether this process shows its windows on an X server (the xcb platform).
bool OnXServer();
// Runs the current test again in a process of its own on a TXServer, where
// QGuiApplication::platformName() is "xcb"; its failures fail this test.
void RunThisTestOnXServer();

// A full disk, as the process sees it: writes past bytes fail while this lives.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
  }

private:
  rlimit old_{};
  void (*handler_)(int);
};

// Writes 16-bit stereo 44100 Hz samples as they stand into a new file
// through one of the program's writers; the first failure.
class TAudioWriter;
enum class TWriteError;
TWriteError WriteCdPcm(TAudioWriter &writer, const QString &path, const std::vector<int16_t> &pcm);
