// The hand-over as the running instance takes it: any bytes through a real
// connection into the real socket handler, whose message handlers open a box
// that runs an event loop of its own, in which the sender may give up and
// go. The handler never touches a connection that went, and a sender that
// stays and sent a whole message gets its answer.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <functional>
#include <memory>

#include "fuzz/targets/FuzzSupport.h"
#include "fuzz/targets/FuzzTargets.h"
#include "platform/desktop/InstanceGuard.h"
#include "platform/ui/Prompts.h"

namespace {

// A box the user answers after a while: the event loop runs meanwhile.
class TBoxWithALoop : public TPrompts {
public:
  std::function<void()> whileShown;
  int MessageBox(QWidget *, const QString &, const QString &, Icon, Buttons) override {
    if (whileShown)
      whileShown();
    QEventLoop loop;
    for (int i = 0; i < 4; ++i)
      loop.processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return AnsOk;
  }
  int Choose(QWidget *, const QString &, const QString &, Icon, const QStringList &choices) override {
    return int(choices.size()) - 1;
  }
  bool InputQuery(QWidget *, const QString &, const QString &, QString &) override { return false; }
  QStringList OpenFiles(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
  QString OpenFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
  QString BrowseForFolder(QWidget *, const QString &, const QString &) override { return {}; }
  QString SaveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
};

struct TRunning {
  TBoxWithALoop box;
  TInstanceGuard guard;
  bool listening = false;
  TRunning() {
    const QString run = FuzzScratchDir() + "/run";
    QDir().mkpath(run);
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
    SetPrompts(&box);
    guard.PeerTimeoutMs = 200;
    // As a careless handler would: the box inside the message.
    guard.OnHandOver = [this](quint32, const QByteArray &) {
      box.MessageBox(nullptr, "cannot play", "Process Error", TPrompts::IconError, TPrompts::ButOk);
      return 1;
    };
    guard.OnImport = [this](const QList<QByteArray> &paths) {
      box.MessageBox(nullptr, "import", "Import", TPrompts::IconError, TPrompts::ButOk);
      return int(paths.size());
    };
    listening = guard.Listen();
  }
};

} // namespace

void FuzzHandOverSocket(const uint8_t *data, size_t size) {
  static TRunning running;
  if (!running.listening || size == 0)
    return;
  // The first byte says whether the sender stays for its answer.
  const bool leaves = data[0] & 1;
  const QByteArray message(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  auto sender = std::make_unique<QLocalSocket>();
  sender->connectToServer(TInstanceGuard::SocketPath());
  if (!sender->waitForConnected(1000))
    return;
  sender->write(message);
  sender->flush();
  bool boxShown = false;
  running.box.whileShown = [&] {
    boxShown = true;
    if (leaves)
      sender.reset();
  };
  for (int i = 0; i < 20 && sender && sender->bytesAvailable() < 4 &&
                  sender->state() == QLocalSocket::ConnectedState;
       ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (sender)
      sender->waitForReadyRead(5);
  }
  const TGuardMessage m = TInstanceGuard::ParseMessage(message);
  const bool whole = m.kind == TGuardMessage::HandOver || m.kind == TGuardMessage::Import;
  if (whole && sender)
    FuzzCheck(boxShown && sender->bytesAvailable() >= 4, "a sender that stayed got no answer");
  running.box.whileShown = nullptr;
  sender.reset();
  for (int i = 0; i < 4; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
