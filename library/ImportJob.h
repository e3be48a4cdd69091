#pragma once
// Importing a music collection: the files and folders given are walked, the
// song files among them read for their tags, and each new one made a
// record. The folders below each given one are walked on several cores, and
// each one's files read as soon as it has been walked. Needs no window: the library manager shows the job's
// progress and writes its records (PlaylistImport.cpp).
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/base/Parallel.h"
#include "platform/tags/SongTags.h"

// One record to add. Numbers are 0 and texts empty where the file has none.
struct TImportedSong {
  QString FileName, Artist, Album, Title;
  int Track = 0, Disc = 0, Year = 0, Length = 0; // Length in seconds
  QString AlbumArtist;
  bool operator==(const TImportedSong &o) const = default;
};

// The record's lines after Artist, Album and Title, in the order written:
// those the song has a value for.
std::vector<std::pair<QString, QString>> MoreLines(const TImportedSong &song);

// The record of a song file: its tags, and where one is missing, the file's
// name without its extension for the title (a leading track number, as in
// "01 - Title", taken as the track), its folder's name for the album and the
// name of that folder's folder for the artist. A compilation without an
// album artist goes under "Various Artists".
TImportedSong ImportedSong(const QString &path, const SongTags::TTags &tags);
// A song's length in whole seconds, rounded, from the frames its decoder gives
// (44100 a second).
int SongSeconds(qint64 frames);

// A file or folder that could not be imported, and why.
struct TImportFailure {
  QString Path, Reason;
};

class TImportJob {
public:
  // known: whether the library holds a path already. It is asked from the
  // job's threads, several at once, while the job runs, so the library must
  // not change then. libraryFiles: the library's paths, whose files are
  // looked up before the walk, so that a file the library holds under
  // another spelling (through a link) is known too.
  TImportJob(QStringList paths, std::function<bool(const QString &)> known, QStringList libraryFiles = {});
  TImportJob(const TImportJob &) = delete;
  TImportJob &operator=(const TImportJob &) = delete;
  ~TImportJob(); // cancels a running job and waits for it

  // Runs the job on threads of its own; Finished() tells when it has ended.
  void Start();
  // Runs the job on this thread (and the cores' helpers) and returns at its end.
  void Run();
  // Stops taking further files; what was read so far stays in the results.
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }
  bool Finished() const { return finished_; }
  // Until a started job has ended.
  void Wait();
  // Called on the job's thread as it ends; set before Start.
  std::function<void()> OnFinished;
  // Called on a reading thread after each song file is read, with the count
  // read so far; set before the job runs.
  std::function<void(int done)> OnRead;

  struct TProgress {
    bool walking = true; // still looking for files: the total may grow
    int done = 0, total = 0; // song files read, of those found so far
    QString folder; // the folder being looked at or read from
  };
  TProgress Progress() const;

  // Once finished, every file met is one of these, each path once (by its
  // canonical path, so that a file reached through a link counts once):
  // the new songs in the order walked,
  std::vector<TImportedSong> Added;
  // the files passed over, by reason in the order first met ("already in the
  // library": left as they are; "not audio": pictures, playlists, notes),
  int Skipped = 0;
  std::vector<std::pair<QString, int>> SkippedBy;
  // and the files that could not be imported, each with the reason.
  std::vector<TImportFailure> Unreadable;
  // Files met: Added, Skipped and Unreadable together (also a given path or a
  // folder that could not be read, each one).
  int Seen() const { return int(Added.size()) + Skipped + int(Unreadable.size()); }

private:
  struct TEntry;
  struct TPart;
  // The given paths: their entries, and the folders below given folders as
  // parts of their own.
  void Plan();
  // Whether the folder is met for the first time (any thread).
  bool SeeFolder(const struct stat &st);
  // The file is one of the library's, under whatever name.
  bool LibraryHolds(const QByteArray &path) const;
  // A folder's files as entries, in name order, and its folders not met before.
  void List(const QByteArray &dir, std::vector<TEntry> &entries, std::vector<QByteArray> &folders);
  void WalkTree(const QByteArray &dir, std::vector<TEntry> &entries);
  TEntry Describe(const QByteArray &path, bool givenByName);
  void ReadEntries(std::vector<TEntry> &entries);
  // The results, in walk order, each path once.
  void Gather();
  void Skip(const QString &reason);
  void SetFolder(const QByteArray &dir);

  QStringList paths_;
  std::function<bool(const QString &)> known_;
  std::vector<TPart> parts_; // kept for Progress() until the job goes
  std::set<std::pair<quint64, quint64>> foldersSeen_; // device, inode
  QStringList libraryFiles_;
  std::set<std::pair<quint64, quint64>> libraryInodes_; // device, inode of each library file there
  std::atomic<bool> cancelled_{false}, finished_{false}, walking_{true};
  std::atomic<int> done_{0}, total_{0}, partsWalked_{0};
  std::atomic<const TEntry *> reading_{nullptr}; // the file read last
  mutable std::mutex folderLock_; // walkFolder_ and foldersSeen_
  QByteArray walkFolder_;
  TBackground<void> thread_;
};
