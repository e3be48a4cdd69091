#pragma once
// What a song file is by its content, and the tags it carries: title,
// artist, album and track number, read through TagLib from ID3v2 (2.2 to
// 2.4, any text encoding), APE and ID3v1 in MP3s, from the LIST/INFO and
// "id3 " chunks of WAVs, from the Vorbis comments of FLACs, and from the
// containers of the general decoder (platform/tags/ContainerTags.h), whose
// files are also opened by that decoder to check that their audio plays.
//
// Tags are outside input. Every read is bounded by the file: a tag header
// that claims more than the file holds reads what is there, and a frame or
// tag too large to be a name (kMaxTagTextBytes) is passed over, so that a
// huge tag costs no more memory than the file's size. A damaged tag gives
// the fields it still holds; nothing here throws.
//
// Thread-safe: every call works on its own file and TagLib objects, so many
// files may be read at once on several threads.
#include <QByteArray>
#include <QString>

namespace SongTags {

// Larger frames, INFO chunks and APE tags are not read: no name is that long.
constexpr qint64 kMaxTagTextBytes = 1 << 20;

// The kinds of FileKind::THeadFormat, in its order, after None.
enum class TFormat { None, Mp3, Wav, Flac, Mp4, Ogg, WavPack, Ape, Musepack, Aiff, Asf, Aac, Video };

struct TTags {
  // Trimmed of surrounding blanks and control characters, line breaks made
  // spaces; empty where the file has none.
  QString Title, Artist, Album;
  int Track = 0; // 0: none
  // What the library sorts and groups by besides: the album's artist where
  // it is not the song's, the disc of a set (0: none), the year (0: none),
  // and the compilation flag (iTunes' TCMP, Vorbis COMPILATION).
  QString AlbumArtist;
  int Disc = 0, Year = 0;
  bool Compilation = false;

  // What a rip knows of its track besides, from the disc's titles; the
  // readers leave them empty. Numbers 0 where unknown.
  QString Date; // the full release date ("YYYY-MM-DD", "YYYY-MM"), where more than the year is known
  QString Isrc;
  int TrackTotal = 0, DiscTotal = 0;
  // The MusicBrainz identifiers: the release (album), its group, the
  // recording (what taggers call the track ID), the release's track, the
  // track's and the release's first artist, and the disc.
  QString MbAlbumId, MbReleaseGroupId, MbRecordingId, MbReleaseTrackId, MbArtistId,
      MbAlbumArtistId, MbDiscId;
  QByteArray FrontCover; // a JPEG, embedded as the front cover where the format has pictures

  bool IsEmpty() const { return *this == TTags{}; }
  bool operator==(const TTags &) const = default;
};

enum class TError {
  None,
  Missing,
  NotAFile,
  Unreadable,
  NotASong,
  // A container of the general decoder whose audio does not play:
  Damaged,     // cut short or damaged (an MP4 without its index)
  NoAudio,     // a video without an audio stream
  Protected,   // DRM
  Unsupported, // a codec that is not supported
};
// The reason as the import log gives it, e.g. "cannot be read".
QString ErrorText(TError e);

struct TSongFile {
  TError Error = TError::None; // None: Format is not None
  TFormat Format = TFormat::None;
  TTags Tags;
};

// Opens the file (a regular file only: a named pipe would wait for a
// writer), tells its format by its content whatever its name, and reads its
// tags. path: the file name's bytes, as the file system has them.
TSongFile ReadFile(const QByteArray &path);
// The same for a file held in memory.
TSongFile ReadBytes(const QByteArray &bytes);

} // namespace SongTags
