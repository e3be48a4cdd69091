#include "platform/base/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/NativePath.h"

namespace {
QString SizeText(qint64 bytes) {
  return bytes >= (1 << 20) && bytes % (1 << 20) == 0 ? QString("%1 MiB").arg(bytes >> 20)
                                                      : QString("%1 bytes").arg(bytes);
}
} // namespace

QString NotARegularFile(mode_t mode) {
  if (S_ISREG(mode))
    return QString();
  if (S_ISDIR(mode))
    return "is a folder";
  if (S_ISFIFO(mode))
    return "is a FIFO";
  if (S_ISSOCK(mode))
    return "is a socket";
  return "is a device";
}

TWholeFile ReadWholeFile(const QString &path, qint64 maxBytes) {
  TWholeFile r;
  const int fd = ::open(NativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    r.fault = errno == ENOENT ? TWholeFile::Missing : TWholeFile::Unreadable;
    r.error = errno == ENOENT ? QString("no such file") : QString::fromLocal8Bit(std::strerror(errno));
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    r = {{}, QString::fromLocal8Bit(std::strerror(errno)), TWholeFile::Unreadable};
  else if (!S_ISREG(st.st_mode))
    r = {{}, NotARegularFile(st.st_mode), TWholeFile::NotRegular};
  else if (st.st_size > maxBytes)
    r = {{}, "is larger than " + SizeText(maxBytes), TWholeFile::TooLarge};
  if (!r.Ok()) {
    ::close(fd);
    return r;
  }
  // The stated size is a hint only (a file of /proc says 0): read to the end,
  // one byte past the limit at most.
  r.bytes.resize(qsizetype(qMin<qint64>(maxBytes + 1, qMax<qint64>(st.st_size, 4096))));
  qsizetype have = 0;
  for (;;) {
    if (have == r.bytes.size()) {
      if (have > maxBytes)
        break;
      r.bytes.resize(qsizetype(qMin<qint64>(maxBytes + 1, qint64(have) * 2)));
    }
    const ssize_t n = ::read(fd, r.bytes.data() + have, size_t(r.bytes.size() - have));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      r = {{}, QString::fromLocal8Bit(std::strerror(errno)), TWholeFile::Unreadable};
      break;
    }
    if (n == 0)
      break;
    have += n;
  }
  ::close(fd);
  if (!r.Ok())
    return r;
  if (have > maxBytes)
    return {{}, "is larger than " + SizeText(maxBytes), TWholeFile::TooLarge};
  r.bytes.resize(have);
  return r;
}
