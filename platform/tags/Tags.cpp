#include "platform/tags/Tags.h"

#include "platform/base/NativePath.h"

TTags ResolveTags(const QString &source, const std::vector<const TTagSource *> &sources) {
  TTags out;
  for (const TTagSource *s : sources)
    if (s)
      out.FillFrom(s->TagsOf(source));
  return out;
}

TTags TFileTags::TagsOf(const QString &source) const {
  const SongTags::TSongFile f = SongTags::ReadFile(NativePath(source), SongTags::TRead::Everything);
  return f.Error == SongTags::TError::None ? f.Tags : TTags{};
}
