#include "platform/codec/ReadAheadFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t kBufferBytes = 128 * 1024;

ssize_t PreadRetrying(int fd, void *to, size_t bytes, off_t at) {
  ssize_t n;
  do
    n = ::pread(fd, to, bytes, at);
  while (n < 0 && errno == EINTR);
  return n;
}
} // namespace

std::unique_ptr<TReadAheadFile> TReadAheadFile::Open(const std::string &path) {
  // Not blocking: a named pipe would otherwise wait for a writer for good.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  std::unique_ptr<TReadAheadFile> f(new TReadAheadFile(fd));
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return nullptr;
  return f;
}

TReadAheadFile::~TReadAheadFile() { ::close(fd_); }

ssize_t TReadAheadFile::Read(void *to, size_t bytes) {
  auto *out = static_cast<unsigned char *>(to);
  size_t done = 0;
  while (done < bytes) {
    if (pos_ >= bufAt_ && pos_ < bufAt_ + off_t(bufLen_)) {
      const size_t from = size_t(pos_ - bufAt_);
      const size_t n = std::min(bytes - done, bufLen_ - from);
      std::memcpy(out + done, buf_.get() + from, n);
      done += n;
      pos_ += off_t(n);
      continue;
    }
    ssize_t n;
    if (bytes - done >= kBufferBytes) {
      n = PreadRetrying(fd_, out + done, bytes - done, pos_);
      if (n > 0) {
        done += size_t(n);
        pos_ += n;
      }
    } else {
      if (!buf_)
        buf_.reset(new unsigned char[kBufferBytes]);
      n = PreadRetrying(fd_, buf_.get(), kBufferBytes, pos_);
      bufAt_ = pos_;
      bufLen_ = n > 0 ? size_t(n) : 0;
    }
    if (n == 0)
      break; // the end of the file
    if (n < 0)
      return done > 0 ? ssize_t(done) : -1;
  }
  return ssize_t(done);
}

off_t TReadAheadFile::Seek(off_t offset, int whence) {
  off_t base = 0;
  switch (whence) {
  case SEEK_SET:
    break;
  case SEEK_CUR:
    base = pos_;
    break;
  case SEEK_END:
    if ((base = Size()) < 0)
      return -1;
    break;
  default:
    errno = EINVAL;
    return -1;
  }
  if (base + offset < 0) {
    errno = EINVAL;
    return -1;
  }
  pos_ = base + offset;
  return pos_;
}

off_t TReadAheadFile::Size() const {
  struct stat st {};
  return fstat(fd_, &st) == 0 ? st.st_size : -1;
}
