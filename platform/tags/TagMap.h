#pragma once
// The tags a song carries, and the one table that names each field in every
// tag format we read or write: ID3v2 frames, Vorbis comments (FLAC, Ogg),
// APEv2 items, MP4 atoms and RIFF INFO chunks. Readers and writers of every
// format go through this table, so a field read from one format is written to
// another under the name that format's own tools use.
//
// A field a format has no name for is dropped when writing that format; a
// field the source had that no row names is kept as user text (ID3 TXXX, a
// Vorbis comment of its own name, an MP4 iTunes free-form atom) wherever the
// target has such text.
#include <QByteArray>
#include <QString>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace SongTags {

enum class TField {
  Title, Artist, Album, Track, // the four the library keeps, as members of TTags
  AlbumArtist, TrackTotal, Disc, DiscTotal, Date, Genre, Composer, Comment, Lyrics,
  TrackGain, TrackPeak, AlbumGain, AlbumPeak, // ReplayGain
  MbTrackId, MbReleaseTrackId, MbAlbumId, MbArtistId, MbAlbumArtistId, MbReleaseGroupId,
  MbWorkId, MbDiscId, // MusicBrainz identifiers
  Isrc, Compilation,
};

// One row of the map. A name ending in "#2" is the second number of a pair
// ("3/12" in ID3 TRCK, MP4's trkn); null where the format has no such field.
struct TFieldNames {
  TField Field;
  const char *Vorbis; // also the user-text name for formats without one of their own
  const char *Id3;    // a frame id, "TXXX:description", "UFID:owner", "COMM" or "USLT"
  const char *Ape;
  const char *Mp4;  // an atom, or "----:mean:name" for an iTunes free-form one
  const char *Info; // a RIFF INFO chunk id
};
std::span<const TFieldNames> FieldMap();
const TFieldNames &NamesOf(TField f);
// The row whose Vorbis comment name is `name` (case ignored), also under the
// other names taggers use for it (TOTALTRACKS, DESCRIPTION...); null for none.
const TFieldNames *FieldByVorbis(const QString &name);

// Larger pictures are neither read nor written: 16 MB is what a FLAC picture
// block can hold.
constexpr qint64 kMaxCoverBytes = (1 << 24) - 1 - 64 * 1024;

// The front cover: the picture's bytes as the file holds them.
struct TPicture {
  QByteArray Data;
  QString Mime; // "image/jpeg"
  QString Description;
  bool IsEmpty() const { return Data.isEmpty(); }
  bool operator==(const TPicture &) const = default;
};

struct TTags {
  // Trimmed of surrounding blanks and control characters, line breaks made
  // spaces; empty where the file has none.
  QString Title, Artist, Album;
  int Track = 0; // 0: none
  // Every other field of the map that has a value, as its text (a number as
  // its digits, the compilation flag as "1").
  std::map<TField, QString> More;
  // Fields no row of the map names, in the order read: the name as the
  // source spelled it (TXXX's description, the Vorbis comment's name).
  std::vector<std::pair<QString, QString>> User;
  TPicture Cover;

  // Empty where the field has no value; Track "" for 0.
  QString Get(TField f) const;
  // An empty or blank value clears the field.
  void Set(TField f, const QString &value);
  // The field of `f` as a positive number, 0 where it is none.
  int Number(TField f) const;
  // Each field, user text and the cover that this lacks, taken from `other`.
  void FillFrom(const TTags &other);

  bool IsEmpty() const {
    return Title.isEmpty() && Artist.isEmpty() && Album.isEmpty() && Track <= 0 && More.empty() &&
           User.empty() && Cover.IsEmpty();
  }
  bool operator==(const TTags &) const = default;
};

// The field names split from a pair value: "3/12" -> 3 and 12, "3" -> 3 and
// 0; what does not read as a number gives 0.
std::pair<int, int> SplitPair(const QString &text);

} // namespace SongTags
