#pragma once
// The music library manager: the song records of deflist.dat, the tree they
// fill, the add and edit dialogs, the folder picker and the in-memory copies
// of the MP3 and rip-folder settings.
//
// Every change is written to the file before the operation returns, so the
// library never needs saving at exit. A file that cannot be read or written
// throws std::runtime_error for the application's error handler; the file on
// disk is never left half written.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTreeWidgetItem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "library/LibraryOpen.h"
#include "library/ListStore.h"
#include "library/PlaylistTree.h"
#include "library/SongNode.h"
#include "settings/EncoderSettings.h"

class QTreeWidget;
class TfrmImport;
struct TImportedSong;

class TListMgr : public QObject {
  Q_OBJECT
public:
  // appPath: the program folder, ending in "/".
  explicit TListMgr(const QString &appPath, QObject *parent = nullptr);
  ~TListMgr() override;

  QString ListFile; // AppPath + "deflist.dat"
  QString AppPath;
  QString FolderPath; // last folder picked, no trailing "/" except for the root
  QString FolderName; // its display name
  QString RipPath;
  TMp3Choice Mp3; // the stored MP3 choices
  int FlacLevel = DefaultFlacLevel;
  // "Write edits to the files' tags": the edit dialog's changes also go into
  // the song file (off unless the user turns it on).
  bool WriteTags = false;
  TListStore ListIni;
  QTreeWidget *Tree = nullptr; // the tree the library fills (the main window's)

  void OpenList(const QString &fileName);
  // Until the read begun at creation has ended; OpenList waits by itself.
  void WaitForStartRead();
  // The real start's first open: the window's OpenList of the file being read
  // then only notes it, and FinishOpen fills the tree once the window is
  // shown, so that showing it does not wait for a large library. Any use of
  // the library before then finishes the open first (see LibraryOpen.h).
  void DeferFirstOpen();
  void FinishOpen();
  // Begins reading the library of the program folder appPath (ending in "/")
  // before any manager exists; the manager made for that folder takes the
  // read over.
  static void ReadAhead(const QString &appPath);
  // Ends a read ahead that no manager took.
  static void DropReadAhead();
  // Line breaks and NULs in the texts are stored as spaces: each value is one
  // line of the file.
  void SaveSong(QString FileName, QString Artist, QString Album, QString Title);
  // The songs of one artist, written in order as one change: the file is
  // saved and the tree rebuilt once, not once a song. None: nothing happens.
  // More[i], where given, are further lines of Songs[i] (Track, Disc...),
  // written after the three.
  using TMoreLines = std::vector<std::pair<QString, QString>>;
  void SaveSongs(const QString &Artist, const QList<aSongFile> &Songs, const QList<TMoreLines> &More = {});
  void DeleteSong(QString FileName);
  // Removes the album of that artist only: other artists' albums of the same
  // name are other songs. The artist is the tree's: a record's album artist
  // where it has one, else its artist.
  void DeleteAlbum(QString Artist, QString Album);
  void DeleteArtist(QString Artist);
  // "Remove Missing Songs": asks, with their count, and removes the records
  // whose file is no longer there (nothing at its path). The files of the
  // other records are not touched.
  void RemoveMissingSongs();
  static QString RemoveMissingQuestion(qsizetype songs);
  // Distinct non-empty names, in locale order ignoring case, each line ended by
  // CR LF; of names that differ only in case the first met is listed.
  QString GetArtists() const;
  QString GetAlbums(QString Artist) const;
  void FillTree();

  // The dialogs (modal; each shown once and destroyed).
  void AddSongs();
  void AddSongsToArtist(QString Artist);
  void AddSongsToAlbum(QString Artist, QString Album);
  void EditItem(QString FileName);

  // Imports the song files among paths (files, and folders walked through)
  // by their tags, under the import window; a path already in the library
  // is left as it is. The file is saved and the tree updated once, at the
  // end, with the new songs' artists expanded. Paths given while an import
  // runs are imported after it.
  void ImportPaths(const QStringList &paths);
  // "Import Folder...": the folder picker, then the import of that folder.
  // The picker starts in the folder imported last, else the user's music
  // folder (XDG_MUSIC_DIR), else the home folder.
  void ImportFolder();
  QString ImportStartFolder() const;
  // The import window while it is open, or nullptr.
  TfrmImport *ImportWindow() const;

  // The folder picker; on true FolderPath and FolderName hold the choice.
  bool BrowseForFolder(QString StartFolder, QString Prompt);
  // The folder picker for ripping (the ripper's and the preferences'), from
  // start: the folder picked, ending in "/"; empty when it is cancelled.
  QString PickRipFolder(const QString &start);
  void LoadSettings();

private:
  // The window a dialog or box of the library stacks above: the active one,
  // else the tree's (a Wayland compositor may tell no window active).
  QWidget *OwnerWindow() const;
  void OpenAddDialog(const QString *artist, const QString *album);
  // Saves, then moves the nodes of the changed records (their places from
  // before the change) or, where that cannot be done, rebuilds the tree.
  void Changed(const std::vector<TTreePlace> &places);
  // Removes, section by section from the last, the sections of every path
  // whose values match: what deleting along the list of names does.
  void DeleteWhere(const std::function<bool(const TListSection &)> &match);
  // Each path whose last section matches, once, in store order; match is
  // asked on several cores, perPart sections a part.
  QStringList PathsWhere(const std::function<bool(const TListSection &)> &match, qsizetype perPart);

  // The store once the open is finished: the operations reach the library
  // here, so that none works on the empty store of a deferred open.
  TListStore &Opened();
  TLibraryOpen open_;

  // PlaylistImport.cpp
  void RunImport(const QStringList &paths);
  // After an import whose save failed for `why`: says so, keeps the songs,
  // and saves again each time the user asks.
  void KeepUnsaved(QString why);
  // A path as the import's log shows it.
  static QString LoggedPath(QString path);
  void AddImported(const std::vector<TImportedSong> &songs, TListStore::TEarlySave &save);
  QPointer<TfrmImport> importWindow_;
  bool importing_ = false;
  QStringList pendingImports_;
};

extern TListMgr *ListMgr;
