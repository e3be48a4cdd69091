#pragma once
// What a title node of the library tree holds, and the line names of a song
// record: shared by the tree's builder and the library manager.
#include <QString>
#include <QTreeWidgetItem>
#include <QVariant>
#include <optional>

// The song of a title node.
struct aSongFile {
  QString FileName; // the record's key: the song file's full path
  QString Album;
  QString Title; // also the node's caption
};

// The three line names the library reads and writes.
namespace LineName {
inline const QString Artist = QStringLiteral("Artist");
inline const QString Album = QStringLiteral("Album");
inline const QString Title = QStringLiteral("Title");
} // namespace LineName

// A title node of the library tree. It keeps the record's key and title
// (sharing their text with the store) and shows the title as its caption; the
// album is its parent's caption. A large library is a million of these, so
// the node holds no caption of its own.
class TSongNode : public QTreeWidgetItem {
public:
  static constexpr int NodeType = QTreeWidgetItem::UserType + 1;
  // The node's mark: 1 for a WAV file, 2 for anything else.
  static constexpr int WavImage = 1, OtherImage = 2;
  // seq: the store position of the node's section (TListSection::seq).
  TSongNode(const QString &fileName, const QString &title, quint64 seq);
  QVariant data(int column, int role) const override;
  aSongFile Song() const;
  int ImageIndex() const;
  QString FileName;
  QString Title;
  quint64 Seq; // orders equal titles as the store does
};

// The song record of a title node; none for an artist or album node.
std::optional<aSongFile> SongOf(const QTreeWidgetItem *node);
