#include "platform/desktop/InstanceGuard.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr quint32 KindHandOver = 1;
constexpr quint32 KindFront = 2;
constexpr quint32 KindImport = 3;
constexpr quint32 MaxPathBytes = 64 * 1024;
// An import of a whole collection's files named one by one still fits.
constexpr quint32 MaxImportPaths = 100000;
constexpr qsizetype MaxImportBytes = 32 * 1024 * 1024;

bool PrivateFolder(const QByteArray &dir) {
  struct stat st {};
  if (lstat(dir.constData(), &st) != 0)
    return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// All n bytes at p through `step` (a send or a recv), across interruptions;
// false once the peer has gone or the call fails.
template <class TByte, class TStep> bool Whole(TByte *p, size_t n, TStep step) {
  while (n > 0) {
    const ssize_t done = step(p, n);
    if (done < 0 && errno == EINTR)
      continue;
    if (done <= 0)
      return false;
    p += done;
    n -= size_t(done);
  }
  return true;
}

bool WriteAll(int fd, const void *data, size_t n) {
  return Whole(static_cast<const char *>(data), n,
               [fd](const char *p, size_t k) { return ::send(fd, p, k, MSG_NOSIGNAL); });
}

bool ReadAll(int fd, void *data, size_t n) {
  return Whole(static_cast<char *>(data), n, [fd](char *p, size_t k) { return ::recv(fd, p, k, 0); });
}

int Connect(const QString &path) {
  QByteArray p = QFile::encodeName(path);
  sockaddr_un addr{};
  if (p.isEmpty() || size_t(p.size()) >= sizeof(addr.sun_path))
    return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
  if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return -1;
  }
  timeval tv{5, 0}; // a hung first instance must not hang the second start
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
  return fd;
}

void PutU32(QByteArray &b, quint32 v) {
  char le[4];
  qToLittleEndian(v, le);
  b.append(le, 4);
}

// A folder of ours with mode 0700 at dir, made when there is none.
bool MakePrivateFolder(const QByteArray &dir) {
  return (mkdir(dir.constData(), 0700) == 0 || errno == EEXIST) && PrivateFolder(dir);
}

// Where the runtime folder is not set: a folder of ours in the temporary
// folder. Another user can make that name first; then every start of ours
// goes to one in our own cache folder instead, which nobody else can make.
// The host's name keeps two machines that share a home apart.
QByteArray FallbackFolder() {
  QByteArray tmp = qgetenv("TMPDIR");
  if (tmp.isEmpty())
    tmp = "/tmp";
  const QByteArray shared = tmp + "/korvane-" + QByteArray::number(uint(getuid()));
  if (MakePrivateFolder(shared))
    return shared;
  QByteArray cache = qgetenv("XDG_CACHE_HOME");
  if (cache.isEmpty() && !qgetenv("HOME").isEmpty())
    cache = qgetenv("HOME") + "/.cache";
  char host[256] = {};
  gethostname(host, sizeof(host) - 1);
  const QByteArray own = cache + "/korvane-run-" + host;
  if (cache.isEmpty() || !QDir().mkpath(QFile::decodeName(cache)) || !MakePrivateFolder(own))
    return QByteArray();
  static std::atomic<bool> told{false};
  if (!told.exchange(true))
    std::fprintf(stderr, "korvane: %s is not a private folder of this user; using %s instead\n",
                 shared.constData(), own.constData());
  return own;
}

} // namespace

QString TInstanceGuard::SocketPath() {
  QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && PrivateFolder(runtime))
    return QFile::decodeName(runtime) + "/korv";
  const QByteArray own = FallbackFolder();
  return own.isEmpty() ? QString() : QFile::decodeName(own) + "/korv";
}

bool TInstanceGuard::SendToFirst(bool hasArg, const QByteArray &arg, quint32 tag) {
  return SendMessageToFirst(hasArg ? HandOverBytes(tag, arg) : QByteArray());
}

bool TInstanceGuard::SendMessageToFirst(const QByteArray &msg) {
  int fd = Connect(SocketPath());
  if (fd < 0)
    return false;
  if (!msg.isEmpty()) {
    char answer[4];
    // The message is sent, not posted: wait until the first instance has handled it.
    if (WriteAll(fd, msg.constData(), size_t(msg.size())))
      ReadAll(fd, answer, 4);
    ::close(fd);
    fd = Connect(SocketPath());
    if (fd < 0)
      return true;
  }
  QByteArray front;
  PutU32(front, KindFront);
  WriteAll(fd, front.constData(), size_t(front.size()));
  ::close(fd);
  return true;
}

TInstanceLock::TInstanceLock(TInstanceLock &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

TInstanceLock &TInstanceLock::operator=(TInstanceLock &&other) noexcept {
  std::swap(fd_, other.fd_);
  return *this;
}

TInstanceLock::~TInstanceLock() {
  if (fd_ >= 0)
    ::close(fd_);
}

bool TInstanceLock::TryLock() {
  if (fd_ >= 0)
    return true;
  const QString socket = TInstanceGuard::SocketPath();
  if (socket.isEmpty())
    return false;
  // Never removed: a process blocked on an unlinked lock file would hold a lock nobody sees.
  const int fd = ::open(QFile::encodeName(socket + ".lock").constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool TInstanceGuard::HandOverOrLock(TInstanceLock &lock, bool hasArg, const QByteArray &arg,
                                    int waitMs) {
  return MessageOrLock(lock, hasArg ? HandOverBytes(HandOverTag, arg) : QByteArray(), waitMs);
}

bool TInstanceGuard::MessageOrLock(TInstanceLock &lock, const QByteArray &message, int waitMs) {
  constexpr int kPollMs = 20;
  for (int waited = 0;; waited += kPollMs) {
    if (SendMessageToFirst(message))
      return true;
    if (lock.TryLock())
      return false;
    // The holder is still starting up (it listens once its window exists).
    if (waited >= waitMs || SocketPath().isEmpty())
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

TInstanceGuard::TInstanceGuard(QObject *parent) : QObject(parent) {}

TInstanceGuard::~TInstanceGuard() {
  if (server_)
    server_->close(); // removes the socket file
}

bool TInstanceGuard::Listen(TInstanceLock lock) {
  const QString path = SocketPath();
  if (path.isEmpty() || !lock.TryLock())
    return false;
  lock_ = std::move(lock);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // Holding the lock, nobody else serves this path: a socket there was left by a killed instance.
  QLocalServer::removeServer(path);
  if (!server_->listen(path)) {
    lock_ = TInstanceLock();
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &TInstanceGuard::OnNewConnection);
  return true;
}

void TInstanceGuard::OnNewConnection() {
  while (QLocalSocket *s = server_->nextPendingConnection()) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (getsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
        cred.uid != getuid()) {
      s->abort();
      s->deleteLater();
      continue;
    }
    if (*held_ >= MaxHeldBytes) {
      s->abort(); // the others' messages first
      s->deleteLater();
      continue;
    }
    // Stopped by the message's end; a nested event loop in the handler
    // (a message box) must not see the connection cut under it.
    auto *deadline = new QTimer(s);
    deadline->setObjectName("deadline");
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, s, &QLocalSocket::abort);
    deadline->start(PeerTimeoutMs);
    // The reader lives as long as the connection does, and its bytes are
    // counted until then.
    auto reader = std::shared_ptr<TGuardReader>(new TGuardReader, [held = held_](TGuardReader *r) {
      *held -= r->Held();
      delete r;
    });
    connect(s, &QLocalSocket::readyRead, this, [this, s, reader] { OnReadyRead(s, *reader); });
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    if (s->bytesAvailable() > 0)
      OnReadyRead(s, *reader);
  }
}

QByteArray TInstanceGuard::HandOverBytes(quint32 tag, const QByteArray &arg) {
  QByteArray msg;
  PutU32(msg, KindHandOver);
  PutU32(msg, tag);
  PutU32(msg, quint32(arg.size()));
  msg.append(arg);
  return msg;
}

QByteArray TInstanceGuard::ImportBytes(const QList<QByteArray> &paths) {
  QByteArray msg;
  PutU32(msg, KindImport);
  PutU32(msg, quint32(paths.size()));
  for (const QByteArray &p : paths) {
    PutU32(msg, quint32(p.size()));
    msg.append(p);
  }
  return msg;
}

TGuardMessage TInstanceGuard::ParseMessage(const QByteArray &buf) {
  return TGuardReader().Add(buf);
}

TGuardMessage TGuardReader::Add(const QByteArray &piece) {
  buf_ += piece;
  TGuardMessage m;
  if (buf_.size() < 4)
    return m;
  switch (qFromLittleEndian<quint32>(buf_.constData())) {
  case KindFront:
    m.kind = TGuardMessage::BringToFront;
    return m;
  case KindImport:
    return ReadImport();
  case KindHandOver:
    return ReadHandOver();
  }
  m.kind = TGuardMessage::Malformed;
  return m;
}

TGuardMessage TGuardReader::ReadHandOver() const {
  TGuardMessage m;
  if (buf_.size() < 12)
    return m;
  const quint32 length = qFromLittleEndian<quint32>(buf_.constData() + 8);
  // More bytes than the length says: not a message of ours.
  if (length > MaxPathBytes || quint32(buf_.size()) > 12 + length) {
    m.kind = TGuardMessage::Malformed;
    return m;
  }
  if (quint32(buf_.size()) < 12 + length)
    return m; // the rest is still on its way
  m.kind = TGuardMessage::HandOver;
  m.tag = qFromLittleEndian<quint32>(buf_.constData() + 4);
  m.data = buf_.mid(12, qsizetype(length));
  return m;
}

TGuardMessage TGuardReader::ReadImport() {
  TGuardMessage m;
  if (buf_.size() > MaxImportBytes) {
    m.kind = TGuardMessage::Malformed;
    return m;
  }
  if (buf_.size() < 8)
    return m;
  const quint32 count = qFromLittleEndian<quint32>(buf_.constData() + 4);
  if (count == 0 || count > MaxImportPaths) {
    m.kind = TGuardMessage::Malformed;
    return m;
  }
  // Each length read once, when the bytes before it are in, and checked
  // before any path is copied.
  for (; lengthsRead_ < count; ++lengthsRead_) {
    if (buf_.size() < next_ + 4)
      return m;
    const quint32 length = qFromLittleEndian<quint32>(buf_.constData() + next_);
    if (length == 0 || length > MaxPathBytes) {
      m.kind = TGuardMessage::Malformed;
      return m;
    }
    next_ += 4 + qsizetype(length);
  }
  if (buf_.size() < next_)
    return m;
  if (buf_.size() > next_) {
    m.kind = TGuardMessage::Malformed; // more than the message: not one of ours
    return m;
  }
  for (qsizetype p = 8; p < next_;) {
    const quint32 length = qFromLittleEndian<quint32>(buf_.constData() + p);
    m.paths.append(buf_.mid(p + 4, qsizetype(length)));
    p += 4 + qsizetype(length);
  }
  m.kind = TGuardMessage::Import;
  return m;
}

void TInstanceGuard::OnReadyRead(QLocalSocket *s, TGuardReader &reader) {
  const QByteArray piece = s->readAll();
  if (*held_ + piece.size() > MaxHeldBytes) {
    s->abort();
    return;
  }
  const qsizetype before = reader.Held();
  const TGuardMessage m = reader.Add(piece);
  *held_ += reader.Held() - before;
  // What may follow a whole message is read as a new one.
  if (m.kind != TGuardMessage::Incomplete && m.kind != TGuardMessage::Malformed) {
    *held_ -= reader.Held();
    reader = TGuardReader();
  }
  if (m.kind != TGuardMessage::Incomplete)
    if (QTimer *deadline = s->findChild<QTimer *>("deadline"))
      deadline->stop();
  switch (m.kind) {
  case TGuardMessage::Incomplete:
    return;
  case TGuardMessage::Malformed:
    s->abort();
    return;
  case TGuardMessage::BringToFront:
    s->disconnectFromServer();
    if (OnBringToFront)
      OnBringToFront();
    return;
  case TGuardMessage::HandOver:
  case TGuardMessage::Import:
    break;
  }
  // The connection may be gone when the handler returns, had it let events run.
  const QPointer<QLocalSocket> peer(s);
  const int result = m.kind == TGuardMessage::Import ? (OnImport ? OnImport(m.paths) : 0)
                     : OnHandOver                    ? OnHandOver(m.tag, m.data)
                                                     : 0;
  if (!peer)
    return;
  char le[4];
  qToLittleEndian(quint32(result), le);
  s->write(le, 4);
  s->flush();
  s->disconnectFromServer();
}
