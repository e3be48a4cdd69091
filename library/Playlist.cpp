#include "library/Playlist.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTreeWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "library/Addlist.h"
#include "library/Listedit.h"
#include "platform/Collate.h"
#include "platform/Prompts.h"
#include "settings/Regdata.h"

TListMgr *ListMgr = nullptr;

namespace {

const QString kArtist = QStringLiteral("Artist");
const QString kAlbum = QStringLiteral("Album");
const QString kTitle = QStringLiteral("Title");

// The file holds each value on one line, and a NUL ends its text: a line
// break or NUL pasted into a field would split the record, or hide every
// record after it, at the next load. Each run of them becomes one space.
QString OneLine(QString s) {
  static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{0}]+"));
  return s.replace(breaks, QStringLiteral(" "));
}

// Distinct names in locale order ignoring case; the first spelling met stays.
class TNameList {
public:
  void Add(const QString &name) {
    if (name.isEmpty() || seen_.contains(name))
      return;
    seen_.insert(name);
    auto it = std::lower_bound(names_.begin(), names_.end(), name, [](const QString &a, const QString &b) {
      return CollateCompareNoCase(a, b) < 0;
    });
    if (it != names_.end() && CollateCompareNoCase(*it, name) == 0)
      return;
    names_.insert(it, name);
  }
  QString Lines() const {
    QString out;
    for (const QString &n : names_)
      out += n + "\r\n";
    return out;
  }

private:
  std::vector<QString> names_;
  QSet<QString> seen_;
};

// Keeps the tree from repainting while it is rebuilt, also when a step throws.
class TSuspendRedraw {
public:
  explicit TSuspendRedraw(QWidget *w) : w_(w) { w_->setUpdatesEnabled(false); }
  ~TSuspendRedraw() { w_->setUpdatesEnabled(true); }

private:
  QWidget *w_;
};

void SortByCaption(QList<QTreeWidgetItem *> &nodes) {
  // Captions fetched once: each text() call copies out of a QVariant.
  std::vector<std::pair<QString, QTreeWidgetItem *>> keyed;
  keyed.reserve(size_t(nodes.size()));
  for (QTreeWidgetItem *n : nodes)
    keyed.emplace_back(n->text(0), n);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto &a, const auto &b) { return CollateLess(a.first, b.first); });
  for (qsizetype i = 0; i < nodes.size(); ++i)
    nodes[i] = keyed[size_t(i)].second;
}

} // namespace

TSongNode::TSongNode(const QString &fileName, const QString &title)
    : QTreeWidgetItem(NodeType), FileName(fileName) {
  setText(0, title);
}

int TSongNode::ImageIndex() const {
  return FileName.endsWith(".wav", Qt::CaseInsensitive) ? WavImage : OtherImage;
}

aSongFile TSongNode::Song() const {
  return {FileName, parent() ? parent()->text(0) : QString(), text(0)};
}

std::optional<aSongFile> SongOf(const QTreeWidgetItem *node) {
  if (!node || node->type() != TSongNode::NodeType)
    return std::nullopt;
  return static_cast<const TSongNode *>(node)->Song();
}

TListMgr::TListMgr(const QString &appPath, QObject *parent) : QObject(parent), AppPath(appPath) {
  ListMgr = this;
  RipPath = AppPath + "Ripped/";
  // Created at every start, whatever folder the settings name.
  QDir().mkpath(RipPath);
  ListFile = AppPath + "deflist.dat";
  LoadSettings();
}

TListMgr::~TListMgr() {
  if (ListMgr == this)
    ListMgr = nullptr;
}

void TListMgr::LoadSettings() {
  if (!Reg)
    return;
  Mp3Crc = Reg->ReadBool("Settings", "MP3CRC", false);
  Mp3Original = Reg->ReadBool("Settings", "MP3Original", false);
  Mp3Private = Reg->ReadBool("Settings", "MP3Private", false);
  BitRate = Reg->ReadInteger("Settings", "MP3BitRate", 256);
  BitRateText = QString::number(BitRate);
  RipPath = Reg->ReadString("Settings", "DefaultRip", RipPath);
}

void TListMgr::OpenList(const QString &fileName) {
  // The old nodes share their texts with the old records: drop both before
  // the file is read again, or a large library is held twice.
  if (Tree)
    Tree->clear();
  ListFile = fileName;
  ListIni.SetFileName(fileName);
  ListIni.Reload();
  if (!ListIni.Refused().isEmpty())
    Prompts().MessageBox(QApplication::activeWindow(), ListIni.Refused(), QApplication::applicationName(),
                         TPrompts::IconWarning);
  FillTree();
}

void TListMgr::Changed() {
  // A failed save throws before the tree is rebuilt; the file stays as it was.
  ListIni.Save();
  FillTree();
}

void TListMgr::SaveSong(QString FileName, QString Artist, QString Album, QString Title) {
  SaveSongs(Artist, {{FileName, Album, Title}});
}

void TListMgr::SaveSongs(const QString &Artist, const QList<aSongFile> &Songs) {
  if (Songs.isEmpty())
    return;
  const QString artist = OneLine(Artist);
  for (const aSongFile &song : Songs) {
    const QString key = OneLine(song.FileName);
    ListIni.WriteString(key, kArtist, artist);
    ListIni.WriteString(key, kAlbum, OneLine(song.Album));
    ListIni.WriteString(key, kTitle, OneLine(song.Title));
  }
  Changed();
}

void TListMgr::DeleteSong(QString FileName) {
  ListIni.EraseSection(FileName);
  Changed();
}

void TListMgr::DeleteAlbum(QString Artist, QString Album) {
  // By name, as every lookup goes: of two sections of one name the later one
  // is read and removed first.
  for (const QString &key : ListIni.SectionNames()) {
    const TListSection *s = ListIni.Find(key);
    if (s && TListStore::Value(s, kArtist) == Artist && TListStore::Value(s, kAlbum) == Album)
      ListIni.EraseSection(key);
  }
  Changed();
}

void TListMgr::DeleteArtist(QString Artist) {
  for (const QString &key : ListIni.SectionNames())
    if (ListIni.ReadString(key, kArtist) == Artist)
      ListIni.EraseSection(key);
  Changed();
}

QString TListMgr::GetArtists() const {
  TNameList names;
  for (const TListSection &s : ListIni.Sections())
    names.Add(TListStore::Value(&ListIni.Effective(s), kArtist));
  return names.Lines();
}

QString TListMgr::GetAlbums(QString Artist) const {
  TNameList names;
  for (const TListSection &s : ListIni.Sections()) {
    const TListSection &e = ListIni.Effective(s);
    if (TListStore::Value(&e, kArtist) == Artist)
      names.Add(TListStore::Value(&e, kAlbum));
  }
  return names.Lines();
}

void TListMgr::FillTree() {
  if (!Tree)
    return;
  TSuspendRedraw suspend(Tree);
  Tree->clear();

  // Built detached and inserted in one go: a view that learns of each node
  // separately takes seconds for a large library.
  struct TAlbumNode {
    QTreeWidgetItem *node;
    QList<QTreeWidgetItem *> titles;
  };
  struct TArtistNode {
    QTreeWidgetItem *node;
    QHash<QString, int> albumIndex; // exact captions
    std::vector<TAlbumNode> albums;
  };
  QHash<QString, int> artistIndex;
  std::vector<TArtistNode> artists;

  for (const TListSection &s : ListIni.Sections()) {
    // Of two sections of one name, both nodes show the later one's values.
    const TListSection &e = ListIni.Effective(s);
    const QString album = TListStore::Value(&e, kAlbum);
    const QString artist = TListStore::Value(&e, kArtist);
    const QString title = TListStore::Value(&e, kTitle);

    auto a = artistIndex.constFind(artist);
    int ai;
    if (a == artistIndex.cend()) {
      ai = int(artists.size());
      artistIndex.insert(artist, ai);
      auto *n = new QTreeWidgetItem(QStringList{artist});
      artists.push_back({n, {}, {}});
    } else {
      ai = *a;
    }
    TArtistNode &art = artists[ai];
    auto b = art.albumIndex.constFind(album);
    int bi;
    if (b == art.albumIndex.cend()) {
      bi = int(art.albums.size());
      art.albumIndex.insert(album, bi);
      auto *n = new QTreeWidgetItem(QStringList{album});
      art.albums.push_back({n, {}});
    } else {
      bi = *b;
    }
    auto *t = new TSongNode(s.name, title);
    art.albums[bi].titles << t;
  }

  QList<QTreeWidgetItem *> top;
  top.reserve(qsizetype(artists.size()));
  for (TArtistNode &art : artists) {
    QList<QTreeWidgetItem *> albums;
    for (TAlbumNode &alb : art.albums) {
      SortByCaption(alb.titles);
      alb.node->addChildren(alb.titles);
      albums << alb.node;
    }
    SortByCaption(albums);
    art.node->addChildren(albums);
    top << art.node;
  }
  SortByCaption(top);
  Tree->addTopLevelItems(top);
}

void TListMgr::OpenAddDialog(const QString *artist, const QString *album) {
  auto dlg = std::make_unique<TfrmAddToList>(QApplication::activeWindow());
  dlg->SetArtistList(GetArtists());
  if (artist) {
    dlg->ComboArtists->setEditText(*artist);
    dlg->SetAlbumList(GetAlbums(*artist));
  }
  if (album)
    dlg->ComboAlbums->setEditText(*album);
  dlg->exec();
}

void TListMgr::AddSongs() { OpenAddDialog(nullptr, nullptr); }

void TListMgr::AddSongsToArtist(QString Artist) { OpenAddDialog(&Artist, nullptr); }

void TListMgr::AddSongsToAlbum(QString Artist, QString Album) { OpenAddDialog(&Artist, &Album); }

void TListMgr::EditItem(QString FileName) {
  auto dlg = std::make_unique<TfrmEdit>(QApplication::activeWindow());
  const QString artist = ListIni.ReadString(FileName, kArtist);
  dlg->SetArtistList(GetArtists());
  dlg->ComboArtists->setEditText(artist);
  dlg->SetAlbumList(GetAlbums(artist));
  dlg->ComboAlbums->setEditText(ListIni.ReadString(FileName, kAlbum));
  dlg->EditSong->setText(ListIni.ReadString(FileName, kTitle));
  dlg->SetFileName(FileName);
  dlg->exec();
  if (!dlg->Cancelled)
    SaveSong(FileName, dlg->Artist, dlg->Album, dlg->Title);
}

bool TListMgr::BrowseForFolder(QString StartFolder, QString Prompt) {
  const QString start = StartFolder.isEmpty() ? AppPath : StartFolder;
  const QString chosen = Prompts().BrowseForFolder(QApplication::activeWindow(), Prompt, start);
  if (chosen.isEmpty())
    return false;
  const QFileInfo fi(chosen);
  if (!fi.isDir())
    return false; // not a folder of the file system
  QString path = QDir::cleanPath(fi.absoluteFilePath());
  FolderPath = path;
  FolderName = path == "/" ? path : QFileInfo(path).fileName();
  return true;
}
