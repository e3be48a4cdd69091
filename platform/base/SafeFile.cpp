#include "platform/base/SafeFile.h"

#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/base/NativePath.h"
#include "platform/base/OutFile.h"
#include "platform/base/WholeFile.h"

namespace {
QString SystemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool Fail(QString *why, const QString &reason) {
  if (why)
    *why = reason;
  return false;
}

// A name no finished file has, and none that a kill left behind is reused:
// O_EXCL refuses a taken one, and another is drawn.
QByteArray TempName(const QByteArray &folder) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray name = folder + "/.XXXXXX" + SafeFileTempSuffix;
  const qsizetype at = folder.size() + 2;
  for (qsizetype i = 0; i < 6; ++i)
    name[at + i] = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
  return name;
}

} // namespace

QString NotAFileReason(const QString &path) {
  struct stat st {};
  if (::lstat(NativePath(path).constData(), &st) != 0 || S_ISLNK(st.st_mode))
    return QString();
  return NotARegularFile(st.st_mode);
}

TSafeFile::~TSafeFile() { Discard(); }

bool TSafeFile::Create(const QString &path, QString *why) {
  Discard();
  if (const QString reason = NotAFileReason(path); !reason.isEmpty())
    return Fail(why, reason);
  const QByteArray folder = NativePath(FolderOf(path));
  struct stat old {};
  const bool replaces = ::lstat(NativePath(path).constData(), &old) == 0 && S_ISREG(old.st_mode);
  for (int attempt = 0; fd_ < 0; ++attempt) {
    const QByteArray name = TempName(folder);
    fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt == 100))
      return Fail(why, SystemReason(errno));
    temp_ = PathFromNative(name);
  }
  // Held for the temporary's life: a run killed outright lets it go, and the
  // next run's sweep (TempAbandoned) knows the file for nobody's.
  ::flock(fd_, LOCK_EX | LOCK_NB);
  // The file keeps who may read it, as an editor's save does.
  if (replaces)
    ::fchmod(fd_, old.st_mode & 07777);
  path_ = path;
  return true;
}

bool TempAbandoned(const QByteArray &path) {
  const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

bool TSafeFile::Commit(const TSafeWrite &how, QString *why, bool *existed) {
  if (existed)
    *existed = false;
  if (fd_ < 0)
    return Fail(why, SystemReason(EBADF));
  const bool synced = !how.sync || ::fsync(fd_) == 0;
  int err = errno;
  // close() reports a write a network file system could not make.
  const bool closed = ::close(std::exchange(fd_, -1)) == 0;
  if (!closed && synced)
    err = errno;
  if (!synced || !closed) {
    Discard();
    return Fail(why, SystemReason(err));
  }
  // Something made at the name while the file was written is not replaced.
  if (const QString reason = NotAFileReason(path_); !reason.isEmpty()) {
    Discard();
    return Fail(why, reason);
  }
  const QByteArray t = NativePath(temp_), d = NativePath(path_);
  int rc;
  if (how.keepExisting) {
    rc = ::renameat2(AT_FDCWD, t.constData(), AT_FDCWD, d.constData(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL) {
      // A file system without RENAME_NOREPLACE: a hard link refuses an existing name too.
      rc = ::link(t.constData(), d.constData());
      if (rc == 0)
        ::unlink(t.constData());
    }
  } else {
    rc = ::rename(t.constData(), d.constData());
  }
  if (rc != 0) {
    err = errno;
    if (existed)
      *existed = err == EEXIST;
    Discard();
    return Fail(why, SystemReason(err));
  }
  temp_.clear();
  return true;
}

void TSafeFile::Discard() {
  if (fd_ >= 0)
    ::close(std::exchange(fd_, -1));
  if (!temp_.isEmpty())
    ::unlink(NativePath(std::exchange(temp_, QString())).constData());
}

bool ReplaceFileAtomically(const QString &path, const QByteArray &bytes, QString *why,
                           const TSafeWrite &how) {
  bool given = false;
  return ReplaceFileAtomically(
      path, [&]() { return std::exchange(given, true) ? QByteArray() : bytes; }, why, how);
}

bool ReplaceFileAtomically(const QString &path, const std::function<QByteArray()> &nextPiece,
                           QString *why, const TSafeWrite &how) {
  TSafeFile f;
  if (!f.Create(path, why))
    return false;
  for (QByteArray bytes = nextPiece(); !bytes.isNull(); bytes = nextPiece())
    if (bytes.isEmpty()) {
      if (how.sync)
        ::fdatasync(f.Handle()); // a failure shows at the commit's own sync
    } else if (!WriteAll(f.Handle(), bytes.constData(), bytes.size())) {
      return Fail(why, SystemReason(errno));
    }
  return f.Commit(how, why);
}
