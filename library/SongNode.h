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

// The line names the library reads and writes. Every record has the first
// three; the others come with songs read from tagged files, and a record
// without them reads and sorts as it always did.
namespace LineName {
inline const QString Artist = QStringLiteral("Artist");
inline const QString Album = QStringLiteral("Album");
inline const QString Title = QStringLiteral("Title");
inline const QString Track = QStringLiteral("Track");
inline const QString Disc = QStringLiteral("Disc");
inline const QString AlbumArtist = QStringLiteral("AlbumArtist");
inline const QString Year = QStringLiteral("Year");
inline const QString Length = QStringLiteral("Length"); // seconds
} // namespace LineName

// The album artist of a compilation that names none.
inline const QString VariousArtists = QStringLiteral("Various Artists");

// Where a song goes among its album's: by disc (none counts as the first),
// then track; songs without a track after all that have one.
constexpr quint32 kNoTrack = 0xFFFFFFFFu;
quint32 TrackOrder(const QString &track, const QString &disc);
// The leading digits of a value ("3", "3/12"); 0 where there are none.
int LeadingNumber(QStringView value);

// A title node of the library tree. It keeps the record's key and title
// (sharing their text with the store) and shows the title as its caption,
// followed by " — " and the song's artist where that is not the artist node's
// (a compilation's songs); the album is its parent's caption. A large library
// is a million of these, so the node holds no caption of its own.
class TSongNode : public QTreeWidgetItem {
public:
  static constexpr int NodeType = QTreeWidgetItem::UserType + 1;
  // The node's mark: 1 for a WAV file, 2 for anything else.
  static constexpr int WavImage = 1, OtherImage = 2;
  // seq: the store position of the node's section (TListSection::seq).
  // artist: the song's own, when its artist node shows another; else empty.
  TSongNode(const QString &fileName, const QString &title, quint64 seq, quint32 order = kNoTrack,
            const QString &artist = QString());
  QVariant data(int column, int role) const override;
  aSongFile Song() const;
  int ImageIndex() const;
  QString Caption() const;
  QString FileName;
  QString Title;
  QString Artist;
  quint64 Seq;   // orders equal titles as the store does
  quint32 Order; // TrackOrder of the record
};

// The album's order of two songs: by track order, then title, then store order.
bool SongBefore(const TSongNode &a, const TSongNode &b);

// The song record of a title node; none for an artist or album node.
std::optional<aSongFile> SongOf(const QTreeWidgetItem *node);
