#pragma once
// Writing a file the user owns: the new bytes go to a temporary file in the
// same folder that takes the name only once it is complete, so a crash, a
// kill or a full disk never leaves half a file under the name, and whatever
// sits at the name (a link to another file, a FIFO) is never opened.
//
// The temporary is created new (O_EXCL) and never through a link
// (O_NOFOLLOW); its name, ".XXXXXX.korvane-part", cannot be taken for a
// finished file. A regular file or a link at the name is replaced whole (a
// link itself, never the file it names); anything else there (a FIFO, a
// device, a folder) fails the write with a reason, before a byte is written.
#include <QByteArray>
#include <QString>
#include <functional>

// How a finished temporary takes its name.
struct TSafeWrite {
  // On disk before the rename, so a crash after it cannot leave an empty or
  // short file under the name. Costs waiting for the disk.
  bool sync = true;
  // A file that appeared under the name meanwhile is kept and the commit
  // fails (RENAME_NOREPLACE); otherwise it is replaced.
  bool keepExisting = false;
};

// The ending of every temporary's name, for a sweep of those a kill left.
inline constexpr char SafeFileTempSuffix[] = ".korvane-part";

// Whether the temporary at `path` (its bytes) is nobody's: each is locked
// (flock) by its writer until committed or discarded, so one a killed run
// left is free, and one another run is writing is not.
bool TempAbandoned(const QByteArray &path);

// One temporary on its way to a name. Not thread-safe; one per file.
class TSafeFile {
public:
  TSafeFile() = default;
  TSafeFile(const TSafeFile &) = delete;
  TSafeFile &operator=(const TSafeFile &) = delete;
  // Removes the temporary unless committed.
  ~TSafeFile();

  // Creates the empty temporary beside `path`, with the mode a new file gets
  // (or the mode of the regular file it is to replace). False with the
  // reason when `path` names something other than a file or a link, or the
  // folder takes no new file.
  bool Create(const QString &path, QString *why);
  // The temporary's name and its descriptor, open for writing; -1 before
  // Create and after Commit or Discard.
  const QString &TempPath() const { return temp_; }
  int Handle() const { return fd_; }
  // Closes the temporary and gives it the name. On failure the temporary is
  // removed and why says the reason; *existed tells a keepExisting refusal.
  bool Commit(const TSafeWrite &how, QString *why, bool *existed = nullptr);
  // Closes and removes the temporary.
  void Discard();

private:
  QString path_, temp_;
  int fd_ = -1;
};

// Why `path` may not be written over: "is a FIFO", "is a folder", "is a
// device"; empty for a regular file, a link or nothing at all.
QString NotAFileReason(const QString &path);

// False, with the reason in why, when the file could not be replaced.
bool ReplaceFileAtomically(const QString &path, const QByteArray &bytes, QString *why = nullptr,
                           const TSafeWrite &how = {});
// The same with the new content made piece by piece as it is written:
// nextPiece gives the following piece, or a null one after the last. An
// empty piece tells of a pause in the making: what is written goes to disk
// meanwhile (when synced), so that less is left to wait for once the last
// piece comes.
bool ReplaceFileAtomically(const QString &path, const std::function<QByteArray()> &nextPiece,
                           QString *why = nullptr, const TSafeWrite &how = {});
