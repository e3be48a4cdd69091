// Every field of the tag map and the front cover, carried from each kind of
// source into each kind of output by the window's converter, as TagLib's own
// property interface and ffprobe read them back; and the map's MP4 atoms and
// FLAC picture as TagLib parses them.
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4item.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include "AudioFixtures.h"
#include "ConvertFixture.h"
#include "platform/tags/TagBlocks.h"
#include "platform/tags/TagRead.h"

namespace {

using TFields = QMap<QString, QString>;

// Every field, as TagLib's property interface names them, the pairs of
// numbers as "n/N" whatever the format keeps them as.
const TFields kFull = {
    {"TITLE", "Titel \u00e9t\u00e9 \u6771\u4eac"},
    {"ARTIST", "Copper Lanterns"},
    {"ALBUM", "Rooms"},
    {"ALBUMARTIST", "Various Artists"},
    {"TRACKNUMBER", "3/12"},
    {"DISCNUMBER", "2/2"},
    {"DATE", "2019"},
    {"GENRE", "Ambient"},
    {"COMPOSER", "A. Composer"},
    {"COMMENT", "Recorded live,\nover two nights"},
    {"LYRICS", "First line\nSecond line"},
    {"REPLAYGAIN_TRACK_GAIN", "-6.50 dB"},
    {"REPLAYGAIN_TRACK_PEAK", "0.988007"},
    {"REPLAYGAIN_ALBUM_GAIN", "-7.10 dB"},
    {"REPLAYGAIN_ALBUM_PEAK", "0.999969"},
    {"MUSICBRAINZ_TRACKID", "8f5b4c1e-6a5e-4d0b-9b58-2f2d5a7e0c11"},
    {"MUSICBRAINZ_RELEASETRACKID", "1d2c3b4a-0000-4000-8000-000000000001"},
    {"MUSICBRAINZ_ALBUMID", "1d2c3b4a-0000-4000-8000-000000000002"},
    {"MUSICBRAINZ_ARTISTID", "1d2c3b4a-0000-4000-8000-000000000003"},
    {"MUSICBRAINZ_ALBUMARTISTID", "89ad4ac3-39f7-470e-963a-56509c546377"},
    {"MUSICBRAINZ_RELEASEGROUPID", "1d2c3b4a-0000-4000-8000-000000000005"},
    {"MUSICBRAINZ_WORKID", "1d2c3b4a-0000-4000-8000-000000000006"},
    {"ISRC", "GBAYE0000351"},
    {"COMPILATION", "1"},
    {"CATALOGNUMBER", "KOR-0001"}, // in no row of the map: carried as user text
};
// What INFO can hold of them.
const QMap<QByteArray, QString> kInfo = {{"INAM", kFull["TITLE"]}, {"IART", kFull["ARTIST"]},
                                         {"IPRD", kFull["ALBUM"]},  {"ITRK", "3"},
                                         {"ICRD", "2019"},          {"IGNR", "Ambient"},
                                         {"ICMT", kFull["COMMENT"]}};

QString Q(const TagLib::String &s) { return QString::fromStdString(s.to8Bit(true)); }
TagLib::String T(const QString &s) { return TagLib::String(s.toStdString(), TagLib::String::UTF8); }
TagLib::ByteVector Bytes(const QByteArray &b) { return TagLib::ByteVector(b.constData(), unsigned(b.size())); }

// A picture that is no real image: what matters is that its bytes arrive.
QByteArray Cover(int bytes) {
  QByteArray c("\xFF\xD8\xFF\xE0\0\x10JFIF", 10);
  for (int i = 0; c.size() < bytes; ++i)
    c += char(i * 7 + 1);
  return c;
}

TFields Canonical(const TagLib::PropertyMap &props) {
  TFields out;
  for (const auto &[key, values] : props)
    out[Q(key)] = Q(values.toString("; "));
  // Vorbis comments keep the totals apart.
  for (const auto &[n, total] : {std::pair{"TRACKNUMBER", "TRACKTOTAL"}, {"DISCNUMBER", "DISCTOTAL"}})
    if (out.contains(total))
      out[n] += "/" + out.take(total);
  return out;
}

TagLib::PropertyMap Props(const TFields &fields, bool vorbis) {
  TagLib::PropertyMap props;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const QString value = it.value();
    if (vorbis && value.contains('/') && it.key().endsWith("NUMBER")) {
      props[T(it.key())] = T(value.section('/', 0, 0));
      props[T(it.key().left(it.key().size() - 6) + "TOTAL")] = T(value.section('/', 1));
    } else {
      props[T(it.key())] = T(value);
    }
  }
  return props;
}

void AddApic(TagLib::ID3v2::Tag *tag, const QByteArray &cover) {
  auto *f = new TagLib::ID3v2::AttachedPictureFrame;
  f->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
  f->setMimeType("image/jpeg");
  f->setPicture(Bytes(cover));
  tag->addFrame(f);
}

// A tag's front cover: its bytes, or "<none>".
QByteArray ApicOf(TagLib::ID3v2::Tag *tag) {
  for (const TagLib::ID3v2::Frame *f : tag ? tag->frameList("APIC") : TagLib::ID3v2::FrameList())
    if (const auto *p = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame *>(f))
      if (p->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover && p->mimeType() == "image/jpeg")
        return QByteArray(p->picture().data(), int(p->picture().size()));
  return "<none>";
}

struct TReadBack {
  TFields fields;
  QByteArray cover;
};

TReadBack ReadBack(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  if (path.endsWith(".flac")) {
    TagLib::FLAC::File f(name.constData());
    TReadBack r{Canonical(f.xiphComment() ? f.xiphComment()->properties() : TagLib::PropertyMap()), "<none>"};
    for (const TagLib::FLAC::Picture *p : f.pictureList())
      if (p->type() == TagLib::FLAC::Picture::FrontCover && p->mimeType() == "image/jpeg")
        r.cover = QByteArray(p->data().data(), int(p->data().size()));
    return r;
  }
  if (path.endsWith(".mp3")) {
    TagLib::MPEG::File f(name.constData());
    return {Canonical(f.ID3v2Tag() ? f.ID3v2Tag()->properties() : TagLib::PropertyMap()), ApicOf(f.ID3v2Tag())};
  }
  TagLib::RIFF::WAV::File f(name.constData());
  return {Canonical(f.hasID3v2Tag() ? f.ID3v2Tag()->properties() : TagLib::PropertyMap()), ApicOf(f.ID3v2Tag())};
}

QMap<QString, QString> Ffprobe(const QString &path) {
  QProcess p;
  p.start("ffprobe", {"-v", "error", "-show_entries", "format_tags", "-of", "json", path});
  QMap<QString, QString> out;
  if (!p.waitForFinished(30000) || p.exitCode() != 0)
    return out;
  const QJsonObject tags =
      QJsonDocument::fromJson(p.readAllStandardOutput()).object()["format"].toObject()["tags"].toObject();
  for (auto it = tags.begin(); it != tags.end(); ++it)
    out[it.key().toLower()] = it.value().toString();
  return out;
}

class TagMap : public ConvertTest {
protected:
  // A short sine in `name`, its format by the extension, fully tagged by
  // TagLib itself with `cover` as its front cover.
  QString Source(const QString &name, const QByteArray &cover) {
    TSine sine;
    sine.seconds = 0.2;
    const QString path = Path(name);
    const QByteArray native = QFile::encodeName(path);
    if (name.endsWith(".mp3")) {
      EXPECT_TRUE(WriteMp3(path, sine));
      TagLib::MPEG::File f(native.constData());
      f.ID3v2Tag(true)->setProperties(Props(kFull, false));
      AddApic(f.ID3v2Tag(), cover);
      EXPECT_TRUE(f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4));
    } else if (name.endsWith(".wav")) {
      WriteWav(path, sine, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
      TagLib::RIFF::WAV::File f(native.constData());
      f.ID3v2Tag()->setProperties(Props(kFull, false));
      AddApic(f.ID3v2Tag(), cover);
      EXPECT_TRUE(f.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4));
    } else {
      WriteWav(path, sine, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
      TagLib::FLAC::File f(native.constData());
      f.xiphComment(true)->setProperties(Props(kFull, true));
      auto *p = new TagLib::FLAC::Picture;
      p->setType(TagLib::FLAC::Picture::FrontCover);
      p->setMimeType("image/jpeg");
      p->setData(Bytes(cover));
      f.addPicture(p);
      EXPECT_TRUE(f.save());
    }
    return path;
  }
};

} // namespace

TEST_F(TagMap, EveryFieldAndTheCoverGoFromEachKindOfSourceToEachKindOfOutput) {
  const QByteArray cover = Cover(40000);
  const struct {
    const char *ext;
    TOutputFormat format;
  } targets[] = {{".mp3", TOutputFormat::Mp3}, {".wav", TOutputFormat::Wav}, {".flac", TOutputFormat::Flac}};
  for (const char *from : {"source.flac", "source.mp3", "source.wav"}) {
    const QString source = Source(from, cover);
    ASSERT_EQ(ReadBack(source).fields, kFull) << "the source as TagLib reads it: " << from;
    for (const auto &to : targets) {
      SCOPED_TRACE(std::string(from) + " to " + to.ext);
      const QString out = Path(QString("out-") + from + to.ext);
      ASSERT_TRUE(Tools->ConvertFile(source, out, "FILE", to.format, {}));
      const TReadBack back = ReadBack(out);
      EXPECT_EQ(back.fields, kFull);
      EXPECT_TRUE(back.cover == cover) << "the front cover, " << back.cover.size() << " bytes";
      const QMap<QString, QString> probe = Ffprobe(out);
      if (!probe.isEmpty()) { // ffmpeg's names for a few of them
        EXPECT_EQ(probe["date"], "2019");
        EXPECT_EQ(probe["genre"], "Ambient");
        EXPECT_EQ(probe["track"].section('/', 0, 0), "3");
        // ffmpeg reads a WAV's INFO and then passes over its "id3 " chunk.
        if (to.format != TOutputFormat::Wav) {
          EXPECT_EQ(probe["album_artist"], kFull["ALBUMARTIST"]);
          EXPECT_EQ(probe["disc"].section('/', 0, 0), "2");
          EXPECT_EQ(probe["composer"], kFull["COMPOSER"]);
          EXPECT_EQ(probe["isrc"].isEmpty() ? probe["tsrc"] : probe["isrc"], kFull["ISRC"]);
        }
      }
      if (to.format == TOutputFormat::Wav) {
        TagLib::RIFF::WAV::File f(QFile::encodeName(out).constData());
        ASSERT_TRUE(f.hasInfoTag());
        QMap<QByteArray, QString> info;
        for (const auto &[id, text] : f.InfoTag()->fieldListMap())
          info[QByteArray(id.data(), int(id.size()))] = Q(text);
        EXPECT_EQ(info, kInfo) << "the fields INFO has names for";
      }
    }
  }
}

TEST_F(TagMap, ACoverOfMegabytesIsCarriedAndTheLibrarysTitleStandsFirst) {
  const QByteArray cover = Cover(3 << 20);
  const QString source = Source("big.flac", cover);
  const TTags own = SongTags::ReadFile(QFile::encodeName(source), SongTags::TRead::Everything).Tags;
  EXPECT_TRUE(own.Cover.Data == cover);
  const TTags library = SongTags::ReadFile(QFile::encodeName(source)).Tags;
  EXPECT_EQ(library, SongTags::LibraryFields(own));
  EXPECT_EQ(library.Get(SongTags::TField::AlbumArtist), kFull["ALBUMARTIST"]);
  EXPECT_TRUE(library.Cover.IsEmpty()) << "the library's reading takes its own fields only";
  for (const char *out : {"big.mp3", "big.flac.flac"}) {
    ASSERT_TRUE(Tools->ConvertFile(source, Path(out), "FLAC",
                                   QString(out).endsWith(".mp3") ? TOutputFormat::Mp3 : TOutputFormat::Flac, {}));
    EXPECT_TRUE(ReadBack(Path(out)).cover == cover) << out;
  }
}

TEST(TagMapBlocks, Mp4AtomsAndAFlacPictureCarryEveryField) {
  TTags tags;
  for (const SongTags::TFieldNames &row : SongTags::FieldMap())
    tags.Set(row.Field, row.Field == SongTags::TField::Compilation ? "1"
                        : QString(row.Vorbis).contains("NUMBER") || QString(row.Vorbis).contains("TOTAL")
                            ? "4"
                            : QString("value of ") + row.Vorbis);
  tags.User = {{"CATALOGNUMBER", "KOR-0001"}};
  tags.Cover = {Cover(5000), "image/jpeg", "front"};
  TTags back;
  SongTags::FromMp4(TagBlocks::Mp4Items(tags), back);
  back.Cover.Description = "front"; // MP4 keeps no description
  EXPECT_EQ(back, tags);

  const QByteArray block = TagBlocks::FlacPicture(tags.Cover);
  TagLib::FLAC::Picture p;
  ASSERT_TRUE(p.parse(Bytes(block)));
  EXPECT_EQ(p.type(), TagLib::FLAC::Picture::FrontCover);
  EXPECT_EQ(Q(p.mimeType()), "image/jpeg");
  EXPECT_TRUE(QByteArray(p.data().data(), int(p.data().size())) == tags.Cover.Data);
  EXPECT_TRUE(TagBlocks::FlacPicture({}).isEmpty());
}
