#include "library/LibraryTags.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

#include "library/Playlist.h"

TTags TLibraryTags::TagsOf(const QString &source) const {
  const QFileInfo fi(source);
  for (const QString &path : {source, QDir::cleanPath(fi.absoluteFilePath()), fi.canonicalFilePath()}) {
    if (path.isEmpty())
      continue;
    if (const TListSection *s = store_.Find(path))
      return {TListStore::Value(s, LineName::Title), TListStore::Value(s, LineName::Artist),
              TListStore::Value(s, LineName::Album), 0};
  }
  return {};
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
