#include "library/ImportJob.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

#include "library/SongNode.h"
#include "platform/base/NativePath.h"
#include "platform/base/Parallel.h"
#include "platform/codec/FileDecoder.h"
#include "platform/codec/FileKind.h"

namespace {

// A name the library can hold: UTF-8 text (the library file is UTF-8, so a
// name of other bytes would not read back as itself), on one line, and not
// ending in a blank or a control byte, which its reading rules trim away. A
// NUL comes only from a message or a URL, never from the disk: the system
// would take the name as cut there.
QString NameProblem(const QByteArray &path) {
  if (path.contains('\0'))
    return QStringLiteral("its name holds a NUL byte");
  QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  const QString text = utf8.decode(path); // decoded only when taken
  if (utf8.hasError())
    return QStringLiteral("its name is not UTF-8 text");
  if (path.contains('\n') || path.contains('\r'))
    return QStringLiteral("its name holds a line break");
  if (!path.isEmpty() && uchar(path.back()) <= 0x20)
    return QStringLiteral("its name ends in a blank or a control character");
  return QString();
}

QString FolderName(const QString &path) { return QFileInfo(path).fileName().trimmed(); }

// More song files than this in one walk's part are read on several cores.
constexpr qsizetype kLargeFolder = 256;

} // namespace

// One name the walk met, as found; only its first meeting counts.
struct TImportJob::TEntry {
  // Other: passed over, for reason.
  enum What { Candidate, Known, BadName, FolderFailed, Other };
  What what = Candidate;
  QByteArray path;
  QString key, reason;
  bool named = false; // named like a song, or given: listed when it is none
  bool given = false; // given by name
  // A candidate, once read: its record, or why it has none.
  bool read = false;
  SongTags::TError error = SongTags::TError::None;
  bool undecodable = false; // its tags read, but no decoder opens its audio
  TImportedSong song;

  // A given path or a folder that cannot be read: always listed.
  static TEntry Failed(const QByteArray &path, const QString &key, const QString &reason) {
    TEntry e;
    e.what = FolderFailed;
    e.path = path;
    e.key = key;
    e.reason = reason;
    e.named = true;
    return e;
  }
};

// The walk in order: the given paths' entries, and the folders below the
// given ones, each walked with all below it on a core of its own.
struct TImportJob::TPart {
  QByteArray folder; // empty: the entries are already known
  std::vector<TEntry> entries;
};

std::vector<std::pair<QString, QString>> MoreLines(const TImportedSong &song) {
  std::vector<std::pair<QString, QString>> lines;
  const auto number = [&lines](const QString &name, int value) {
    if (value > 0)
      lines.emplace_back(name, QString::number(value));
  };
  number(LineName::Track, song.Track);
  number(LineName::Disc, song.Disc);
  if (!song.AlbumArtist.isEmpty())
    lines.emplace_back(LineName::AlbumArtist, song.AlbumArtist);
  number(LineName::Year, song.Year);
  number(LineName::Length, song.Length);
  return lines;
}

namespace {
// The leading number of a text such as "1999-05-01"; 0 for none.
int LeadingNumber(const QString &text) {
  qsizetype end = 0;
  while (end < text.size() && end < 9 && text[end].isDigit())
    ++end;
  return text.left(end).toInt();
}

// "01 - Title", "01. Title", "01 Title": a track number of up to three
// digits, then a dash, dot or underscore and blanks, or blanks alone.
const QRegularExpression &NumberedName() {
  static const QRegularExpression re(QStringLiteral("^(\\d{1,3})(?:\\s*[-._]\\s*|\\s+)(\\S.*)$"));
  return re;
}
} // namespace

int SongSeconds(qint64 frames) { return int((frames + 22050) / 44100); }

TImportedSong ImportedSong(const QString &path, const SongTags::TTags &tags) {
  TImportedSong s{path, tags.Artist, tags.Album, tags.Title};
  using SongTags::TField;
  s.Track = tags.Track;
  s.Disc = tags.Number(TField::Disc);
  s.Year = LeadingNumber(tags.Get(TField::Date)); // "1998-03-01"
  const QString albumArtist = tags.Get(TField::AlbumArtist);
  s.AlbumArtist = albumArtist.isEmpty() && tags.Number(TField::Compilation) > 0 ? VariousArtists : albumArtist;
  if (!s.Title.isEmpty() && !s.Album.isEmpty() && !s.Artist.isEmpty() && s.Track > 0)
    return s;
  const QFileInfo fi(path);
  const QString base = fi.completeBaseName().trimmed();
  const QRegularExpressionMatch numbered = NumberedName().match(base);
  if (s.Track <= 0 && numbered.hasMatch())
    s.Track = numbered.captured(1).toInt();
  if (s.Title.isEmpty()) {
    s.Title = numbered.hasMatch() ? numbered.captured(2).trimmed() : base;
    if (s.Title.isEmpty()) // ".mp3": a name that is all extension
      s.Title = fi.fileName().trimmed();
  }
  if (s.Album.isEmpty())
    s.Album = FolderName(fi.path());
  if (s.Artist.isEmpty())
    s.Artist = FolderName(QFileInfo(fi.path()).path());
  return s;
}

TImportJob::TImportJob(QStringList paths, std::function<bool(const QString &)> known, QStringList libraryFiles)
    : paths_(std::move(paths)), known_(std::move(known)), libraryFiles_(std::move(libraryFiles)) {}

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
  {
    const qsizetype n = libraryFiles_.size();
    const int parts = ParallelParts(n, 2000);
    std::vector<std::vector<std::pair<quint64, quint64>>> found(static_cast<size_t>(parts));
    ParallelFor(parts, [&](int i) {
      struct stat st {};
      for (qsizetype k = PartBegin(n, i, parts), e = PartBegin(n, i + 1, parts); k < e; ++k)
        if (::stat(NativePath(libraryFiles_[k]).constData(), &st) == 0)
          found[size_t(i)].emplace_back(quint64(st.st_dev), quint64(st.st_ino));
    });
    for (const auto &part : found)
      libraryInodes_.insert(part.begin(), part.end());
    QStringList().swap(libraryFiles_);
  }
  Plan();
  ParallelFor(int(parts_.size()), [&](int i) {
    TPart &part = parts_[size_t(i)];
    if (!part.folder.isEmpty() && !cancelled_)
      WalkTree(part.folder, part.entries);
    if (++partsWalked_ == int(parts_.size()))
      walking_ = false;
    ReadEntries(part.entries);
  });
  walking_ = false;
  Gather();
  finished_ = true;
}

TImportJob::TProgress TImportJob::Progress() const {
  TProgress p;
  p.walking = walking_;
  p.done = done_;
  p.total = total_;
  if (const TEntry *e = reading_) {
    // An entry stays as it is once it is read, until the job ends.
    p.folder = QFileInfo(e->key).path();
  } else {
    std::lock_guard<std::mutex> lock(folderLock_);
    p.folder = PathFromNative(walkFolder_);
  }
  return p;
}

void TImportJob::SetFolder(const QByteArray &dir) {
  std::lock_guard<std::mutex> lock(folderLock_);
  walkFolder_ = dir;
}

void TImportJob::Plan() {
  std::vector<TPart> &parts = parts_;
  for (const QString &given : paths_) {
    const QByteArray path = NativePath(AbsolutePath(given));
    TPart top;
    struct stat st {};
    if (path.contains('\0')) {
      // Asked of the system, the name would be the one cut at the NUL.
      top.entries.push_back(TEntry::Failed(path, given, NameProblem(path)));
      parts.push_back(std::move(top));
    } else if (::stat(path.constData(), &st) != 0) {
      top.entries.push_back(TEntry::Failed(path, given,
                                           errno == ENOENT ? QStringLiteral("no such file or folder")
                                                           : QString::fromLocal8Bit(strerror(errno))));
      parts.push_back(std::move(top));
    } else if (!S_ISDIR(st.st_mode)) {
      top.entries.push_back(Describe(path, true));
      total_ += top.entries.back().what == TEntry::Candidate;
      parts.push_back(std::move(top));
    } else if (SeeFolder(st)) {
      std::vector<QByteArray> folders;
      List(path, top.entries, folders);
      parts.push_back(std::move(top));
      for (QByteArray &f : folders)
        parts.push_back({std::move(f), {}});
    }
  }
}

void TImportJob::Skip(const QString &reason) {
  ++Skipped;
  for (auto &[r, n] : SkippedBy)
    if (r == reason) {
      ++n;
      return;
    }
  SkippedBy.emplace_back(reason, 1);
}

void TImportJob::Gather() {
  // A path comes twice where a file was given besides its folder, or where
  // links lead to one file by two names.
  QSet<QString> seen;
  for (TPart &part : parts_)
    for (TEntry &e : part.entries) {
      if (e.what != TEntry::FolderFailed) {
        if (seen.contains(e.key))
          continue;
        seen.insert(e.key);
      }
      switch (e.what) {
      case TEntry::Candidate:
        if (!e.read)
          break; // cancelled before it was read
        if (e.error == SongTags::TError::None && e.undecodable)
          Unreadable.push_back({e.key, QStringLiteral("its audio cannot be decoded")});
        else if (e.error == SongTags::TError::None)
          Added.push_back(std::move(e.song));
        else if (e.error == SongTags::TError::NotASong && !e.named)
          Skip(QStringLiteral("not audio"));
        else
          Unreadable.push_back({e.key, SongTags::ErrorText(e.error)});
        break;
      case TEntry::Known:
        Skip(QStringLiteral("already in the library"));
        break;
      case TEntry::Other:
        Skip(e.reason);
        break;
      case TEntry::BadName:
      case TEntry::FolderFailed:
        Unreadable.push_back({e.key, e.reason});
        break;
      }
    }
}

bool TImportJob::LibraryHolds(const QByteArray &path) const {
  struct stat st {};
  return !libraryInodes_.empty() && ::stat(path.constData(), &st) == 0 &&
         libraryInodes_.count({quint64(st.st_dev), quint64(st.st_ino)}) > 0;
}

bool TImportJob::SeeFolder(const struct stat &st) {
  std::lock_guard<std::mutex> lock(folderLock_);
  return foldersSeen_.insert({quint64(st.st_dev), quint64(st.st_ino)}).second;
}

void TImportJob::List(const QByteArray &dir, std::vector<TEntry> &entries, std::vector<QByteArray> &folders) {
  SetFolder(dir);
  DIR *d = ::opendir(dir.constData());
  if (!d) {
    entries.push_back(TEntry::Failed(dir, PathFromNative(dir),
                                     "the folder cannot be read: " + QString::fromLocal8Bit(strerror(errno))));
    return;
  }
  std::vector<QByteArray> files;
  while (const dirent *e = ::readdir(d)) {
    const QByteArray name(e->d_name);
    if (name == "." || name == "..")
      continue;
    const QByteArray path = dir.endsWith('/') ? dir + name : dir + '/' + name;
    unsigned char type = e->d_type;
    struct stat st {};
    // Links are followed, to folders too; the folders already seen end a loop.
    if (type == DT_LNK || type == DT_UNKNOWN || type == DT_DIR) {
      if (::stat(path.constData(), &st) != 0) {
        // A name past what the system takes (a folder deeper than PATH_MAX) is said so.
        entries.push_back(TEntry::Failed(path, PathFromNative(path),
                                         errno == ENOENT ? QStringLiteral("a link to nothing")
                                                         : "cannot be reached: " + QString::fromLocal8Bit(strerror(errno))));
        continue;
      }
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      if (SeeFolder(st))
        folders.push_back(path);
    } else if (type == DT_REG) {
      files.push_back(path);
    } else {
      TEntry other;
      other.what = TEntry::Other;
      other.path = path;
      other.key = PathFromNative(path);
      other.reason = QStringLiteral("not a regular file");
      entries.push_back(std::move(other));
    }
  }
  ::closedir(d);
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const QByteArray &f : files) {
    entries.push_back(Describe(f, false));
    if (entries.back().what == TEntry::Candidate)
      ++total_;
  }
}

void TImportJob::WalkTree(const QByteArray &dir, std::vector<TEntry> &entries) {
  std::vector<QByteArray> folders;
  List(dir, entries, folders);
  for (const QByteArray &f : folders) {
    if (cancelled_)
      return;
    WalkTree(f, entries);
  }
}

TImportJob::TEntry TImportJob::Describe(const QByteArray &path, bool givenByName) {
  TEntry e;
  e.path = path;
  // "song.mp3 " is named like one too, to be told why it is not taken.
  e.named = givenByName || FileKind::NamedLikeSong(path) || FileKind::NamedLikeSong(path.trimmed());
  e.given = givenByName;
  // The file's own name, links and "." resolved: a folder reached through a
  // link gives the same records as the folder itself.
  QByteArray canonical = path;
  if (char *real = ::realpath(path.constData(), nullptr)) {
    canonical = real;
    ::free(real);
  }
  e.key = PathFromNative(canonical);
  if (QString problem = NameProblem(canonical); !problem.isEmpty()) {
    e.key = PathFromNative(path);
    e.what = TEntry::BadName;
    e.reason = std::move(problem);
  } else if ((known_ && (known_(e.key) || (canonical != path && known_(PathFromNative(path))))) ||
             LibraryHolds(path)) {
    // Left exactly as it is, and not even read: the user's edits win.
    e.what = TEntry::Known;
  }
  return e;
}

void TImportJob::ReadEntries(std::vector<TEntry> &entries) {
  std::vector<TEntry *> candidates;
  for (TEntry &e : entries)
    if (e.what == TEntry::Candidate)
      candidates.push_back(&e);
  const qsizetype n = qsizetype(candidates.size());
  // A large folder is read by every core that is free, the pool's threads
  // taking parts of it beside the other folders; the usual few files of an
  // album are read at once by the core that walked them.
  const int parts = n > kLargeFolder ? ParallelParts(n, 16, 4) : 1;
  ParallelFor(parts, [&](int i) {
    for (qsizetype k = PartBegin(n, i, parts), e = PartBegin(n, i + 1, parts); k < e; ++k) {
      if (cancelled_)
        return;
      TEntry &entry = *candidates[size_t(k)];
      const SongTags::TSongFile file = SongTags::ReadFile(entry.path);
      entry.error = file.Error;
      if (file.Error == SongTags::TError::None) {
        entry.song = ImportedSong(entry.key, file.Tags);
        // Taken only when it plays: its length comes with the proof.
        // A header promises audio that only a first read shows is there.
        const std::unique_ptr<TDecoder> decoder = OpenFileDecoder(entry.key);
        int16_t first[2 * 64];
        entry.undecodable = !decoder || decoder->LengthFrames() <= 0 || decoder->Read(first, 64) <= 0;
        if (!entry.undecodable)
          entry.song.Length = SongSeconds(decoder->LengthFrames());
      }
      entry.read = true;
      reading_ = &entry;
      const int done = ++done_;
      if (OnRead)
        OnRead(done);
    }
  });
}
