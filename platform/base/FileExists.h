#pragma once
// "A file of that path exists": a regular file, or a link to one, that can be
// opened for reading. Not a folder, a named pipe or a device: a path from the
// library, the queue, a second start or the command line is only ever played.
// "Two paths name one file": the same file on the same device, however it is
// reached (a second spelling, a symbolic or a hard link).
#include <QString>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/NativePath.h"

inline bool FileExists(const QString &path) {
  // A NUL (from a message or a URL) would end the name the system is asked of.
  if (path.isEmpty() || path.contains(QChar(0)))
    return false;
  const QByteArray name = NativePath(path);
  struct stat st {};
  // Asked before the open: opening a device can act on it.
  if (stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

inline bool SameFile(const QString &a, const QString &b) {
  struct stat sa {}, sb {};
  return stat(NativePath(a).constData(), &sa) == 0 &&
         stat(NativePath(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}
