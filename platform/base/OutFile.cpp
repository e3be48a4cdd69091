#include "platform/base/OutFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/base/NativePath.h"

bool WriteAll(int fd, const void *data, qint64 bytes) {
  const char *at = static_cast<const char *>(data);
  while (bytes > 0) {
    const ssize_t n = ::write(fd, at, size_t(bytes));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n == 0)
        errno = ENOSPC;
      return false;
    }
    at += n;
    bytes -= n;
  }
  return true;
}

bool TOutFile::Failed() {
  if (error_.isEmpty())
    error_ = QString::fromLocal8Bit(std::strerror(errno));
  return false;
}

bool TOutFile::Open(const QString &path) {
  Close();
  error_.clear();
  fd_ = ::open(NativePath(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd_ >= 0 || Failed();
}

bool TOutFile::Write(const void *data, qint64 bytes) {
  if (fd_ < 0)
    errno = EBADF;
  return (fd_ >= 0 && WriteAll(fd_, data, bytes)) || Failed();
}

bool TOutFile::Seek(qint64 offset) {
  return (fd_ >= 0 && ::lseek(fd_, off_t(offset), SEEK_SET) == off_t(offset)) || Failed();
}

qint64 TOutFile::Pos() const { return fd_ >= 0 ? qint64(::lseek(fd_, 0, SEEK_CUR)) : -1; }

qint64 TOutFile::Size() const {
  struct stat st {};
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? qint64(st.st_size) : -1;
}

bool TOutFile::Close() {
  return fd_ < 0 || ::close(std::exchange(fd_, -1)) == 0 || Failed();
}
