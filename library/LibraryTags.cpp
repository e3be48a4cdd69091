#include "library/LibraryTags.h"

#include <QFileInfo>
#include <optional>

#include "library/Playlist.h"
#include "platform/NativePath.h"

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

TTags OutputTags(const QString &source, bool cdTrack, const TListStore *library) {
  std::optional<TLibraryTags> records;
  if (library)
    records.emplace(*library);
  const TFileTags file;
  const TCdTrackTags track;
  const TTagSource *own = cdTrack ? static_cast<const TTagSource *>(&track) : &file;
  return ResolveTags(source, {records ? &*records : nullptr, own});
}
