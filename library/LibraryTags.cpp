#include "library/LibraryTags.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

#include "library/Playlist.h"
#include "platform/base/NativePath.h"
#include "platform/cd/CdAudio.h"

TTags TLibraryTags::TagsOf(const QString &source) const {
  for (const QString &path : {source, AbsolutePath(source), QFileInfo(source).canonicalFilePath()}) {
    if (path.isEmpty())
      continue;
    if (const TListSection *s = store_.Find(path))
      return {TListStore::Value(s, LineName::Title), TListStore::Value(s, LineName::Artist),
              TListStore::Value(s, LineName::Album), 0};
  }
  return {};
}

TTags TCdTrackTags::TagsOf(const QString &trackFile) const {
  static const QRegularExpression name("/Track(\\d\\d)\\.cda$");
  const QRegularExpressionMatch m = name.match(trackFile);
  if (!m.hasMatch())
    return {};
  TTags t;
  t.Track = m.captured(1).toInt();
  // CD-Text: the track's title and performer, the disc's title as the album
  // and its performer where the track names none.
  const QString root = trackFile.left(m.capturedStart() + 1);
  if (const std::optional<CdAudio::TToc> toc = CdAudio::DiscToc(root)) {
    if (const CdAudio::TTocTrack *track = toc->Track(t.Track)) {
      t.Title = track->text.title;
      t.Artist = track->text.performer;
    }
    if (t.Artist.isEmpty())
      t.Artist = toc->text.performer;
    t.Album = toc->text.title;
  }
  return t;
}

TTags OutputTags(const QString &source, bool cdTrack, const TListStore *library) {
  std::optional<TLibraryTags> records;
  if (library)
    records.emplace(*library);
  const TFileTags file;
  const TCdTrackTags track;
  const TTagSource *own = cdTrack ? static_cast<const TTagSource *>(&track) : &file;
  return ResolveTags(source, {records ? &*records : nullptr, own});
}
