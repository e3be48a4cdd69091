#pragma once
// A file written straight through the system. A write the disk cuts short
// is finished or failed with the system's reason ("No space left on
// device"): QFile returns a short count then and says "Unknown error".
#include <QString>

// Writes all of data to fd, again after a partial write or an interrupt.
// False with errno set on a failure (ENOSPC where the disk took nothing more).
bool WriteAll(int fd, const void *data, qint64 bytes);

class TOutFile {
public:
  TOutFile() = default;
  TOutFile(const TOutFile &) = delete;
  TOutFile &operator=(const TOutFile &) = delete;
  ~TOutFile() { Close(); }
  // Creates (mode 0666 less the umask) or truncates path, by its exact bytes.
  bool Open(const QString &path);
  bool IsOpen() const { return fd_ >= 0; }
  bool Write(const void *data, qint64 bytes);
  bool Seek(qint64 offset);
  // Where the next write goes, and how long the file is; -1 when closed.
  qint64 Pos() const;
  qint64 Size() const;
  // False when the system reports a write it could not make at the close.
  bool Close();
  // The first failure's reason, as the system says it; empty while none.
  const QString &Error() const { return error_; }

private:
  bool Failed();
  int fd_ = -1;
  QString error_;
};
