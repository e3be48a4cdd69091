#pragma once
// What a song file is by its content, and the tags it carries, read through
// TagLib and the field map (platform/tags/TagMap.h) from ID3v2 (2.2 to 2.4,
// any text encoding), APE and ID3v1 in MP3s, from the LIST/INFO and "id3 "
// chunks of WAVs, from the Vorbis comments and pictures of FLACs, and from the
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

#include "platform/tags/TagMap.h"

namespace SongTags {

// Larger frames, INFO chunks and APE tags are not read: no name is that
// long. Pictures have their own limit, kMaxCoverBytes.
constexpr qint64 kMaxTagTextBytes = 1 << 20;

// The kinds of FileKind::THeadFormat, in its order, after None.
enum class TFormat { None, Mp3, Wav, Flac, Mp4, Ogg, WavPack, Ape, Musepack, Aiff, Asf, Aac, Video };

// What a read takes from the tags: the fields the library keeps (quick:
// LibraryFields), or every field of the map and the cover.
enum class TRead { Names, Everything };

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
TSongFile ReadFile(const QByteArray &path, TRead what = TRead::Names);
// Of `tags`, what the library keeps: the title, artist, album, track and disc
// numbers, album artist, date and compilation flag.
TTags LibraryFields(const TTags &tags);
// The same for a file held in memory.
TSongFile ReadBytes(const QByteArray &bytes, TRead what = TRead::Names);

} // namespace SongTags
