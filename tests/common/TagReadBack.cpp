#include "TagReadBack.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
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

std::vector<TTags> FfprobeTags(const QStringList &paths) {
  // One process a file, all at once: each takes a tenth of a second to start.
  std::vector<std::unique_ptr<QProcess>> probes;
  for (const QString &path : paths) {
    probes.push_back(std::make_unique<QProcess>());
    // Ogg keeps its comments with the stream, the other containers with the file.
    probes.back()->start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                     "format_tags:stream_tags", "-of", "json", path});
  }
  std::vector<TTags> all;
  for (const auto &p : probes) {
    if (!p->waitForFinished(30000) || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
      all.push_back({"<no ffprobe>", {}, {}, 0});
      continue;
    }
    const QJsonObject doc = QJsonDocument::fromJson(p->readAllStandardOutput()).object();
    QJsonObject tags = doc["format"].toObject()["tags"].toObject();
    const QJsonArray streams = doc["streams"].toArray();
    if (!streams.isEmpty()) {
      const QJsonObject more = streams.first().toObject()["tags"].toObject();
      for (auto it = more.begin(); it != more.end(); ++it)
        tags.insert(it.key(), it.value());
    }
    auto tag = [&](const char *key) {
      for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
          return it.value().toString();
      return QString();
    };
    all.push_back({tag("title"), tag("artist"), tag("album"), tag("track").section('/', 0, 0).toInt()});
  }
  return all;
}

TTags FfprobeTags(const QString &path) { return FfprobeTags(QStringList{path}).front(); }

void ExpectTagsReadBack(const std::vector<std::pair<QString, TTags>> &files) {
  QStringList paths;
  for (const auto &f : files)
    paths << f.first;
  const std::vector<TTags> probed = FfprobeTags(paths);
  for (size_t i = 0; i < files.size(); ++i) {
    const auto &[file, want] = files[i];
    SCOPED_TRACE(file.toStdString());
    EXPECT_EQ(TagLibTags(file), want);
    EXPECT_EQ(probed[i], want);
    if (file.endsWith(".wav"))
      EXPECT_EQ(WavInfoTags(file), want);
  }
}

void SongTags::PrintTo(const TTags &t, std::ostream *os) {
  *os << "{title \"" << t.Title.toStdString() << "\" artist \"" << t.Artist.toStdString()
      << "\" album \"" << t.Album.toStdString() << "\" track " << t.Track << "}";
}
