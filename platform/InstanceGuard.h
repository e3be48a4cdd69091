#pragma once
// Single-instance guard and hand-over over a local socket named "korv" in the
// user's private runtime folder.
//
// Wire format, client to server, all integers little-endian uint32:
//   kind 1 (hand-over): tag, length, length bytes of path  -> server answers uint32 result
//   kind 2 (come to the front)                              -> no answer
// Only connections from the same user are served; a malformed message closes
// the connection and changes nothing.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

class TInstanceGuard : public QObject {
  Q_OBJECT
public:
  static constexpr quint32 HandOverTag = 3961;

  // The socket's full path: $XDG_RUNTIME_DIR/korv, or /tmp/korvane-<uid>/korv (mode 0700).
  // Empty when no private folder can be had.
  static QString SocketPath();

  // Second-instance side: connects to a running first instance. Returns false
  // when none answers (a stale socket counts as none). When hasArg, sends the
  // hand-over and waits for its answer; then asks the first instance to come
  // to the front. Needs no application object.
  static bool SendToFirst(bool hasArg, const QByteArray &arg, quint32 tag = HandOverTag);

  explicit TInstanceGuard(QObject *parent = nullptr);
  ~TInstanceGuard() override;

  // First-instance side: holds the socket, removing one left by a killed instance.
  bool Listen();

  // Called for each well-formed hand-over; returns the message result.
  std::function<int(quint32 tag, const QByteArray &data)> OnHandOver;
  std::function<void()> OnBringToFront;

private:
  void OnNewConnection();
  void OnReadyRead(QLocalSocket *s);
  QLocalServer *server_ = nullptr;
};
