#pragma once
// Playlist files: M3U and M3U8 (with #EXTINF), PLS and XSPF read, M3U8
// written. A playlist is outside input, often made on another machine: every
// reader takes any bytes without failing, keeps what it can make an entry
// of, and says what it passed over; none follows a link or reads another
// file.
//
// Paths are file names as the system has them: bytes, kept whole by
// PathFromNative where they are no UTF-8 (a Latin-1 M3U made elsewhere).
// Relative entries are resolved against the playlist's folder; file: URLs are
// decoded; entries naming anything but a local file (http:) are passed over.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace PlaylistFormats {

enum class TKind { None, M3u, Pls, Xspf };

// By the name's ending (.m3u, .m3u8, .pls, .xspf, any case), else by the
// first bytes ("#EXTM3U", "[playlist]", an XML playlist element); None for
// anything else, which is a song or nothing at all.
TKind KindOf(const QString &path, const QByteArray &head);

// Larger playlists are not read: a million entries is no list a user keeps.
constexpr qint64 kMaxPlaylistBytes = 32 << 20;

struct TEntry {
  QString Path;         // absolute
  QString Title;        // as the playlist gives it; may be empty
  qint64 LengthMs = -1; // -1: not given
  bool operator==(const TEntry &) const = default;
};

struct TParsed {
  std::vector<TEntry> Entries;
  // What could not be made an entry: remote addresses, empty locations.
  QStringList PassedOver;
};

// folder: the playlist's folder, absolute, without a trailing "/".
TParsed Parse(TKind kind, const QByteArray &bytes, const QString &folder);

// Reads the file at `path` (at most kMaxPlaylistBytes) and parses it by its
// kind. False, with why, when it cannot be read or is no playlist.
bool ReadFile(const QString &path, TParsed *parsed, QString *why);

// An extended M3U in UTF-8: "#EXTM3U", then for each entry "#EXTINF:" with
// the length in whole seconds (-1 when unknown) and its title, and the path
// as its bytes, one entry a line, LF line ends.
QByteArray WriteM3u8(const std::vector<TEntry> &entries);

} // namespace PlaylistFormats
