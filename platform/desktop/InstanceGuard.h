#pragma once
// Single-instance guard and hand-over over a local socket named "korv" in the
// user's private runtime folder.
//
// Wire format, client to server, all integers little-endian uint32:
//   kind 1 (hand-over): tag, length, length bytes of path  -> server answers uint32 result
//   kind 2 (come to the front)                              -> no answer
//   kind 3 (import): count, then count times length and that many bytes of
//            a path (a file or folder)                      -> server answers uint32 result
// Only connections from the same user are served; a malformed message closes
// the connection and changes nothing, and so does a message not complete
// within PeerTimeoutMs (a stuck client holds nothing open for long).
//
// Which start is the first instance is decided by a lock, not by the socket:
// the file "korv.lock" beside it is flock'ed for the first instance's whole
// life, and the kernel drops the lock however that process ends. Starts that
// find the lock held but nobody answering yet wait for the first to listen.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// The first instance's lock; released when the object goes.
class TInstanceLock {
public:
  TInstanceLock() = default;
  TInstanceLock(TInstanceLock &&other) noexcept;
  TInstanceLock &operator=(TInstanceLock &&other) noexcept;
  ~TInstanceLock();
  // Non-blocking: false when another process holds it or no private folder can be had.
  bool TryLock();

private:
  int fd_ = -1;
};

// What the bytes received so far on one connection hold.
struct TGuardMessage {
  enum Kind { Incomplete, BringToFront, HandOver, Import, Malformed };
  Kind kind = Incomplete;
  quint32 tag = 0;  // HandOver only
  QByteArray data;  // HandOver only
  QList<QByteArray> paths; // Import only
};

// One connection's message read as its pieces arrive: each length is read
// once, when the bytes before it are in, and the paths are copied once the
// last one is, so an import of many paths costs no more for arriving in many
// pieces. Add gives what all the bytes added so far hold, as ParseMessage
// of them would.
class TGuardReader {
public:
  TGuardMessage Add(const QByteArray &piece);
  // The bytes held for a message not yet complete.
  qsizetype Held() const { return buf_.size(); }

private:
  TGuardMessage ReadImport();
  TGuardMessage ReadHandOver() const;
  QByteArray buf_;
  // Import: the paths whose length has been read, and where the next one's is.
  quint32 lengthsRead_ = 0;
  qsizetype next_ = 8;
};

class TInstanceGuard : public QObject {
  Q_OBJECT
public:
  static constexpr quint32 HandOverTag = 3961;

  // The socket's full path: $XDG_RUNTIME_DIR/korv, or $TMPDIR/korvane-<uid>/korv
  // (mode 0700, ours); where another user took that name,
  // $XDG_CACHE_HOME/korvane-run-<host>/korv, said once on standard error.
  // Empty when no private folder can be had.
  static QString SocketPath();

  // Second-instance side: connects to a running first instance. Returns false
  // when none answers (a stale socket counts as none). When hasArg, sends the
  // hand-over and waits for its answer; then asks the first instance to come
  // to the front. Needs no application object.
  static bool SendToFirst(bool hasArg, const QByteArray &arg, quint32 tag = HandOverTag);
  // The same with a message of any kind; empty: none, only to the front.
  static bool SendMessageToFirst(const QByteArray &message);

  // Start-up: true when a running first instance took the hand-over (this
  // start ends); false when `lock` now makes this start the first instance,
  // or when a first instance holds its lock but never answers within
  // `waitMs`, or no lock can be had (this start then runs on its own).
  static bool HandOverOrLock(TInstanceLock &lock, bool hasArg, const QByteArray &arg,
                             int waitMs = 30000);
  // The same with a message of any kind (ImportBytes, HandOverBytes; empty:
  // none), whose answer is waited for before the first instance is asked to
  // come to the front.
  static bool MessageOrLock(TInstanceLock &lock, const QByteArray &message, int waitMs = 30000);

  // The wire form of a hand-over, and the reading of a connection's bytes.
  static QByteArray HandOverBytes(quint32 tag, const QByteArray &arg);
  // paths: one at least, none empty.
  static QByteArray ImportBytes(const QList<QByteArray> &paths);
  static TGuardMessage ParseMessage(const QByteArray &received);

  explicit TInstanceGuard(QObject *parent = nullptr);
  ~TInstanceGuard() override;

  // First-instance side: takes the lock unless `lock` already holds it, then
  // holds the socket, removing one left by a killed instance. False when the
  // lock is another's or the socket cannot be had.
  bool Listen(TInstanceLock lock = {});

  // How long a connection may take to deliver its message.
  int PeerTimeoutMs = 5000;
  // The bytes held for unfinished messages of all connections together: a
  // connection whose bytes would pass it is dropped, and a new one refused
  // while it is reached. Many clients sending at once hold no more.
  qsizetype MaxHeldBytes = 64 * 1024 * 1024;

  // Called for each well-formed hand-over; returns the message result. The
  // peer waits for that answer, so a handler runs no event loop of its own
  // (a message box): what may need one is queued, to run once answered.
  std::function<int(quint32 tag, const QByteArray &data)> OnHandOver;
  std::function<void()> OnBringToFront;
  // Called for each well-formed import, with its paths' bytes; returns the
  // message result. Answered at once: the import itself must not hold up
  // the second start.
  std::function<int(const QList<QByteArray> &paths)> OnImport;

private:
  void OnNewConnection();
  void OnReadyRead(QLocalSocket *s, TGuardReader &reader);
  TInstanceLock lock_; // released only after the socket is closed
  QLocalServer *server_ = nullptr;
  // Shared with each connection's reader, which gives its bytes back when it goes.
  std::shared_ptr<qsizetype> held_ = std::make_shared<qsizetype>(0);
};
