#include "platform/Tags.h"

#include <QRegularExpression>

#include "platform/CdAudio.h"
#include "platform/NativePath.h"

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
