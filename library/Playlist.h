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
#include <QString>
#include <QTreeWidgetItem>
#include <optional>

#include "library/ListStore.h"

class QTreeWidget;

// The song of a title node.
struct aSongFile {
  QString FileName; // the record's key: the song file's full path
  QString Album;
  QString Title; // also the node's caption
};

// A title node of the library tree. It keeps the record's key; the album and
// title are its parent's caption and its own (a large library is 100,000 of
// these, so nothing is stored twice).
class TSongNode : public QTreeWidgetItem {
public:
  static constexpr int NodeType = QTreeWidgetItem::UserType + 1;
  // The node's mark: 1 for a WAV file, 2 for anything else.
  static constexpr int WavImage = 1, OtherImage = 2;
  TSongNode(const QString &fileName, const QString &title);
  aSongFile Song() const;
  int ImageIndex() const;
  QString FileName;
};

// The song record of a title node; none for an artist or album node.
std::optional<aSongFile> SongOf(const QTreeWidgetItem *node);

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
  QString BitRateText = "256";
  bool Mp3Crc = false, Mp3Original = false, Mp3Private = false;
  int BitRate = 256; // kbit/s
  TListStore ListIni;
  QTreeWidget *Tree = nullptr; // the tree the library fills (the main window's)

  void OpenList(const QString &fileName);
  // Line breaks and NULs in the texts are stored as spaces: each value is one
  // line of the file.
  void SaveSong(QString FileName, QString Artist, QString Album, QString Title);
  // The songs of one artist, written in order as one change: the file is
  // saved and the tree rebuilt once, not once a song. None: nothing happens.
  void SaveSongs(const QString &Artist, const QList<aSongFile> &Songs);
  void DeleteSong(QString FileName);
  // Removes the album of that artist only: other artists' albums of the same
  // name are other songs.
  void DeleteAlbum(QString Artist, QString Album);
  void DeleteArtist(QString Artist);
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

  // The folder picker; on true FolderPath and FolderName hold the choice.
  bool BrowseForFolder(QString StartFolder, QString Prompt);
  void LoadSettings();

private:
  void OpenAddDialog(const QString *artist, const QString *album);
  void Changed();
};

extern TListMgr *ListMgr;
