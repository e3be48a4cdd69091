#include "TagReadBack.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <ostream>
#include <taglib/fileref.h>
#include <taglib/infotag.h>
#include <taglib/tag.h>
#include <taglib/wavfile.h>

namespace {
QString FromTagLib(const TagLib::String &s) { return QString::fromStdString(s.to8Bit(true)); }
} // namespace

TTags TagLibTags(const QString &path) {
  const TagLib::FileRef f(QFile::encodeName(path).constData());
  if (f.isNull() || !f.tag())
    return {};
  const TagLib::Tag *t = f.tag();
  return {FromTagLib(t->title()), FromTagLib(t->artist()), FromTagLib(t->album()), int(t->track())};
}

TTags WavInfoTags(const QString &path) {
  TagLib::RIFF::WAV::File f(QFile::encodeName(path).constData());
  if (!f.isValid() || !f.hasInfoTag())
    return {};
  const TagLib::RIFF::Info::Tag *t = f.InfoTag();
  return {FromTagLib(t->title()), FromTagLib(t->artist()), FromTagLib(t->album()),
          FromTagLib(t->fieldText("ITRK")).toInt()};
}

TTags FfprobeTags(const QString &path) {
  QProcess p;
  p.start("ffprobe", {"-v", "error", "-show_entries", "format_tags", "-of", "json", path});
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return {"<no ffprobe>", {}, {}, 0};
  const QJsonObject tags =
      QJsonDocument::fromJson(p.readAllStandardOutput()).object()["format"].toObject()["tags"].toObject();
  auto tag = [&](const char *key) {
    for (auto it = tags.begin(); it != tags.end(); ++it)
      if (it.key().compare(key, Qt::CaseInsensitive) == 0)
        return it.value().toString();
    return QString();
  };
  return {tag("title"), tag("artist"), tag("album"), tag("track").section('/', 0, 0).toInt()};
}

void SongTags::PrintTo(const TTags &t, std::ostream *os) {
  *os << "{title \"" << t.Title.toStdString() << "\" artist \"" << t.Artist.toStdString()
      << "\" album \"" << t.Album.toStdString() << "\" track " << t.Track << "}";
}
