#pragma once
// A file read through a buffer of its own, for the decoding libraries: left to
// themselves they read a few hundred bytes a system call (mpg123 a frame's
// header, then its body; libFLAC 8 KiB, with two position queries around each).
// Each call costs microseconds, as much as decoding the frame, so a second of
// music cost some 80 of them. Reads here are served from memory and refilled
// 128 KiB at a time, at the position asked for (pread: no seek call of its own);
// a read larger than the buffer goes straight to the caller.
// Used by one thread at a time, like the decoder that owns it.
#include <memory>
#include <string>
#include <sys/types.h>

// Songs past 2 GiB are read whole: their offsets need 64 bits.
static_assert(sizeof(off_t) >= 8, "off_t must hold offsets past 2 GiB");

class TReadAheadFile {
public:
  // Opens the regular file whose name is exactly these bytes, read-only;
  // null when it cannot be opened or is not a regular file.
  static std::unique_ptr<TReadAheadFile> Open(const std::string &path);
  ~TReadAheadFile();
  TReadAheadFile(const TReadAheadFile &) = delete;
  TReadAheadFile &operator=(const TReadAheadFile &) = delete;

  // As POSIX read: up to `bytes` from the position on, fewer only at the end
  // of the file (0 there) or before a read error; -1 for an error with
  // nothing read.
  ssize_t Read(void *to, size_t bytes);
  // As POSIX lseek: the new position from the start; -1, the position left
  // as it was, for one before the start. SEEK_END asks the system for the size.
  off_t Seek(off_t offset, int whence);
  off_t Tell() const { return pos_; }
  // The file's size now, in bytes; -1 when the system cannot tell.
  off_t Size() const;

private:
  explicit TReadAheadFile(int fd) : fd_(fd) {}
  int fd_;
  std::unique_ptr<unsigned char[]> buf_; // made at the first read
  off_t bufAt_ = 0;  // file offset of buf_[0]
  size_t bufLen_ = 0; // bytes of buf_ that hold the file
  off_t pos_ = 0;
};
