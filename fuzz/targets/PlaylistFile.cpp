// Playlist files: whatever the bytes, each reader gives absolute paths only,
// and what is written of its entries as M3U8 reads back as the same paths.
#include "fuzz/targets/FuzzTargets.h"
#include "library/PlaylistFormats.h"

using namespace PlaylistFormats;

void FuzzPlaylistFile(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  for (const TKind kind : {TKind::M3u, TKind::Pls, TKind::Xspf}) {
    const TParsed parsed = Parse(kind, bytes, "/lists");
    for (const TEntry &e : parsed.Entries) {
      FuzzCheck(e.Path.startsWith('/'), "an entry's path is not absolute");
      FuzzCheck(!e.Path.contains(QChar(0)), "an entry's path holds a NUL");
      FuzzCheck(e.LengthMs >= -1, "an entry's length is below -1");
    }
    const TParsed back = Parse(TKind::M3u, WriteM3u8(parsed.Entries), "/elsewhere");
    FuzzCheck(back.Entries.size() == parsed.Entries.size(), "a written entry is lost on reading");
    for (size_t i = 0; i < back.Entries.size() && i < parsed.Entries.size(); ++i)
      FuzzCheck(back.Entries[i].Path == parsed.Entries[i].Path,
                "a written path reads back as another");
  }
  KindOf(QString::fromUtf8(bytes.left(64)), bytes);
}
