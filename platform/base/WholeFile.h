#pragma once
// Reading a file whole: only a regular file, and only up to a size the
// caller states. Opened without blocking and asked what it is on the open
// descriptor, so a FIFO in its place never holds the read, and a link to a
// device (/dev/zero) is refused rather than read for ever.
#include <QByteArray>
#include <QString>
#include <sys/types.h>

struct TWholeFile {
  QByteArray bytes;
  // Empty when read; else why not: "no such file", "is a FIFO", "is larger
  // than 1 MiB", or the system's reason.
  QString error;
  enum TFault { None, Missing, NotRegular, TooLarge, Unreadable } fault = None;
  bool Ok() const { return fault == None; }
};

// The file at path by its exact bytes, when it is a regular file of at most
// maxBytes. A file that grows past maxBytes while read is refused too.
TWholeFile ReadWholeFile(const QString &path, qint64 maxBytes);

// What a file of this mode is, as a reason not to read or replace it ("is a
// folder", "is a FIFO", "is a socket", "is a device"); empty for a regular file.
QString NotARegularFile(mode_t mode);
