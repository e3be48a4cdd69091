#include "library/ImportJob.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>

#include "platform/Parallel.h"

namespace {

// A name the library can hold: it reads back as the same bytes (the file
// system's names are UTF-8 text to every other part of the program), and it
// fits on one line of the library file.
QString NameProblem(const QByteArray &path, const QString &key) {
  if (QFile::encodeName(key) != path)
    return QStringLiteral("its name is not UTF-8 text");
  if (path.contains('\n') || path.contains('\r'))
    return QStringLiteral("its name holds a line break");
  return QString();
}

bool NamedLikeSong(const QByteArray &path) {
  const QByteArray lower = path.right(5).toLower();
  return lower.endsWith(".mp3") || lower.endsWith(".wav") || lower == ".flac";
}

QString FolderName(const QString &path) { return QFileInfo(path).fileName().trimmed(); }

} // namespace

TImportedSong ImportedSong(const QString &path, const SongTags::TTags &tags) {
  const QFileInfo fi(path);
  TImportedSong s;
  s.FileName = path;
  s.Title = tags.Title;
  if (s.Title.isEmpty()) {
    s.Title = fi.completeBaseName().trimmed();
    if (s.Title.isEmpty()) // ".mp3": a name that is all extension
      s.Title = fi.fileName().trimmed();
  }
  s.Album = tags.Album.isEmpty() ? FolderName(fi.path()) : tags.Album;
  s.Artist = tags.Artist.isEmpty() ? FolderName(QFileInfo(fi.path()).path()) : tags.Artist;
  return s;
}

TImportJob::TImportJob(QStringList paths, std::function<bool(const QString &)> known)
    : paths_(std::move(paths)), known_(std::move(known)) {}

TImportJob::~TImportJob() {
  Cancel();
  Wait();
}

void TImportJob::Start() {
  thread_ = TBackground<void>([this] {
    Run();
    if (OnFinished)
      OnFinished();
  });
}

void TImportJob::Wait() { thread_.Wait(); }

void TImportJob::Run() {
  Walk();
  walking_ = false;
  ReadAll();
  finished_ = true;
}

TImportJob::TProgress TImportJob::Progress() const {
  TProgress p;
  p.walking = walking_;
  p.done = done_;
  p.total = total_;
  const int at = current_;
  if (p.walking || at < 0) {
    std::lock_guard<std::mutex> lock(folderLock_);
    p.folder = QFile::decodeName(walkFolder_);
  } else {
    // found_ no longer changes once the files are being read.
    p.folder = QFileInfo(found_[size_t(at)].key).path();
  }
  return p;
}

void TImportJob::SetFolder(const QByteArray &dir) {
  std::lock_guard<std::mutex> lock(folderLock_);
  walkFolder_ = dir;
}

void TImportJob::Walk() {
  for (const QString &given : paths_) {
    if (cancelled_)
      return;
    const QByteArray path = QFile::encodeName(QFileInfo(given).absoluteFilePath());
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
      Unreadable.push_back({given, errno == ENOENT ? QStringLiteral("no such file or folder")
                                                   : QString::fromLocal8Bit(strerror(errno))});
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (foldersSeen_.insert({quint64(st.st_dev), quint64(st.st_ino)}).second)
        WalkFolder(path);
    } else {
      Take(path, true);
    }
  }
}

void TImportJob::WalkFolder(const QByteArray &dir) {
  SetFolder(dir);
  DIR *d = ::opendir(dir.constData());
  if (!d) {
    Unreadable.push_back({QFile::decodeName(dir), "the folder cannot be read: " + QString::fromLocal8Bit(strerror(errno))});
    return;
  }
  std::vector<QByteArray> files, folders;
  while (const dirent *e = ::readdir(d)) {
    const QByteArray name(e->d_name);
    if (name == "." || name == "..")
      continue;
    const QByteArray path = dir.endsWith('/') ? dir + name : dir + '/' + name;
    unsigned char type = e->d_type;
    struct stat st {};
    // Links are followed, to folders too; the folders already seen end a loop.
    if (type == DT_LNK || type == DT_UNKNOWN || type == DT_DIR) {
      if (::stat(path.constData(), &st) != 0)
        continue; // a dangling link
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      if (foldersSeen_.insert({quint64(st.st_dev), quint64(st.st_ino)}).second)
        folders.push_back(path);
    } else if (type == DT_REG) {
      files.push_back(path);
    }
  }
  ::closedir(d);
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const QByteArray &f : files)
    Take(f, false);
  for (const QByteArray &f : folders) {
    if (cancelled_)
      return;
    WalkFolder(f);
  }
}

void TImportJob::Take(const QByteArray &path, bool givenByName) {
  const QString key = QFile::decodeName(path);
  if (keysSeen_.contains(key))
    return;
  keysSeen_.insert(key);
  const bool named = givenByName || NamedLikeSong(path);
  if (const QString problem = NameProblem(path, key); !problem.isEmpty()) {
    if (named)
      Unreadable.push_back({key, problem});
    return;
  }
  // Left exactly as it is, and not even read: the user's edits win.
  if (known_ && known_(key)) {
    ++Skipped;
    return;
  }
  found_.push_back({path, key, named});
  ++total_;
}

void TImportJob::ReadAll() {
  const qsizetype n = qsizetype(found_.size());
  std::vector<std::optional<SongTags::TSongFile>> read(size_t(n), std::nullopt);
  // Small parts, taken in turn: a slow disk or a large file holds up one part only.
  const int parts = ParallelParts(n, 8, 8);
  ParallelFor(parts, [&](int i) {
    for (qsizetype k = PartBegin(n, i, parts), e = PartBegin(n, i + 1, parts); k < e; ++k) {
      if (cancelled_)
        return;
      current_ = int(k);
      read[size_t(k)] = SongTags::ReadFile(found_[size_t(k)].path);
      const int done = ++done_;
      if (OnRead)
        OnRead(done);
    }
  });
  for (qsizetype k = 0; k < n; ++k) {
    const std::optional<SongTags::TSongFile> &song = read[size_t(k)];
    if (!song)
      continue; // cancelled before it was read
    const TFound &f = found_[size_t(k)];
    if (song->Error == SongTags::TError::None)
      Added.push_back(ImportedSong(f.key, song->Tags));
    else if (song->Error != SongTags::TError::NotASong || f.named)
      Unreadable.push_back({f.key, SongTags::ErrorText(song->Error)});
  }
}
