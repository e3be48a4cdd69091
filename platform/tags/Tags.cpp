#include "platform/tags/Tags.h"

#include "platform/base/NativePath.h"

namespace {
bool Complete(const TTags &t) {
  return !t.Title.isEmpty() && !t.Artist.isEmpty() && !t.Album.isEmpty() && t.Track > 0;
}
} // namespace

TTags ResolveTags(const QString &source, const std::vector<const TTagSource *> &sources) {
  TTags out;
  for (const TTagSource *s : sources) {
    if (!s)
      continue;
    if (Complete(out))
      break;
    const TTags t = s->TagsOf(source);
    for (auto field : {&TTags::Title, &TTags::Artist, &TTags::Album})
      if ((out.*field).isEmpty())
        out.*field = (t.*field).trimmed();
    if (out.Track <= 0 && t.Track > 0)
      out.Track = t.Track;
  }
  return out;
}

TTags TFileTags::TagsOf(const QString &source) const {
  const SongTags::TSongFile f = SongTags::ReadFile(NativePath(source));
  return f.Error == SongTags::TError::None ? f.Tags : TTags{};
}
