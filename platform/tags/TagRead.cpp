#include "platform/tags/TagRead.h"
#include <QStringList>

#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4item.h>
#include <taglib/tmap.h>
#include <taglib/textidentificationframe.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/xiphcomment.h>

namespace SongTags {

QString CleanName(QString s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      s[i] = QLatin1Char(' ');
    else if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
      ++i;
    else if (c.isSurrogate())
      s[i] = QChar::ReplacementCharacter;
  }
  return s.trimmed();
}

namespace {

QString Q(const TagLib::String &s) { return QString::fromStdWString(s.toWString()); }

// Several values of one field (ID3v2.4's NUL-separated list, repeated Vorbis
// comments) as one text.
QString Joined(const TagLib::StringList &values) {
  QStringList out;
  for (const TagLib::String &v : values)
    if (!v.isEmpty())
      out << Q(v);
  return out.join("; ");
}

// The library keeps these as lines of its file.
bool IsName(TField f) {
  return f == TField::Title || f == TField::Artist || f == TField::Album || f == TField::Track ||
         f == TField::AlbumArtist;
}

// A "#2" name is the second number of a pair, not a name of its own.
bool SecondOfPair(const char *name) { return name && QByteArray(name).endsWith("#2"); }

// Sets a field the reader found, unless an earlier tag gave it. A track or
// disc number may come with its total, "3/12", in any format.
void Found(TTags &into, const TFieldNames &row, const QString &value) {
  const QString v = IsName(row.Field) ? CleanName(value) : value;
  auto fill = [&](TField f, int n) {
    if (n > 0 && into.Get(f).isEmpty())
      into.Set(f, QString::number(n));
  };
  if (row.Field == TField::Track || row.Field == TField::Disc) {
    const auto [n, total] = SplitPair(v);
    fill(row.Field, n);
    fill(row.Field == TField::Track ? TField::TrackTotal : TField::DiscTotal, total);
  } else if (into.Get(row.Field).isEmpty()) {
    into.Set(row.Field, v);
  }
}

const TFieldNames *RowNamed(const char *TFieldNames::*column, const QByteArray &name) {
  for (const TFieldNames &row : FieldMap())
    if (row.*column && !SecondOfPair(row.*column) && name.compare(row.*column, Qt::CaseInsensitive) == 0)
      return &row;
  return nullptr;
}

void AddUser(TTags &into, const QString &name, const QString &value) {
  if (name.isEmpty() || value.isEmpty())
    return;
  for (const auto &[known, v] : into.User)
    if (known.compare(name, Qt::CaseInsensitive) == 0)
      return;
  into.User.emplace_back(name, value);
}

// The picture a tag offers as the cover: its front cover, else its first
// picture of any kind. Given only where no earlier tag gave one.
class TCoverPick {
public:
  void Offer(const TagLib::ByteVector &data, const TagLib::String &mime,
             const TagLib::String &description, bool front) {
    if (data.isEmpty() || qint64(data.size()) > kMaxCoverBytes || front_ || (!front && !best_.IsEmpty()))
      return;
    best_ = {QByteArray(data.data(), qsizetype(data.size())), Q(mime), Q(description)};
    front_ = front;
  }
  void Into(TTags &tags) const {
    if (tags.Cover.IsEmpty())
      tags.Cover = best_;
  }

private:
  TPicture best_;
  bool front_ = false;
};

// Genres ID3v2.3 gave as numbers, "(17)" or "17", are ID3v1's list.
QString GenreText(const QString &g) {
  bool number = false;
  const int n = g.toInt(&number);
  return number && n >= 0 && n < 256 ? Q(TagLib::ID3v1::genre(n)) : g;
}

} // namespace

void FromId3v2(const TagLib::ID3v2::Tag &tag, TTags &into) {
  using namespace TagLib::ID3v2;
  const char *TFieldNames::*id3 = &TFieldNames::Id3;
  TCoverPick cover;
  for (const Frame *frame : tag.frameList()) {
    const QByteArray id(frame->frameID().data(), qsizetype(frame->frameID().size()));
    if (const auto *user = dynamic_cast<const UserTextIdentificationFrame *>(frame)) {
      TagLib::StringList values = user->fieldList();
      if (!values.isEmpty())
        values.erase(values.begin()); // the description
      const QString desc = Q(user->description());
      if (const TFieldNames *row = RowNamed(id3, "TXXX:" + desc.toUtf8()))
        Found(into, *row, Joined(values));
      else
        AddUser(into, desc, Joined(values));
    } else if (const auto *text = dynamic_cast<const TextIdentificationFrame *>(frame)) {
      if (const TFieldNames *row = RowNamed(id3, id)) {
        QString value = Joined(text->fieldList());
        if (row->Field == TField::Genre)
          value = GenreText(value);
        Found(into, *row, value);
      }
    } else if (const auto *comment = dynamic_cast<const CommentsFrame *>(frame)) {
      // Players keep their own data in described comments (iTunNORM).
      if (comment->description().isEmpty())
        Found(into, NamesOf(TField::Comment), Q(comment->text()));
    } else if (const auto *lyrics = dynamic_cast<const UnsynchronizedLyricsFrame *>(frame)) {
      Found(into, NamesOf(TField::Lyrics), Q(lyrics->text()));
    } else if (const auto *ufid = dynamic_cast<const UniqueFileIdentifierFrame *>(frame)) {
      if (const TFieldNames *row = RowNamed(id3, "UFID:" + QByteArray(ufid->owner().toCString())))
        Found(into, *row, QString::fromUtf8(ufid->identifier().data(), ufid->identifier().size()));
    } else if (const auto *picture = dynamic_cast<const AttachedPictureFrame *>(frame)) {
      cover.Offer(picture->picture(), picture->mimeType(), picture->description(),
                picture->type() == AttachedPictureFrame::FrontCover);
    }
  }
  cover.Into(into);
}

void FromXiph(const TagLib::Ogg::XiphComment &comments, TTags &into) {
  for (const auto &[name, values] : comments.fieldListMap()) {
    const QString n = Q(name);
    if (n == "METADATA_BLOCK_PICTURE")
      continue; // TagLib gives these as pictures
    if (const TFieldNames *row = FieldByVorbis(n))
      Found(into, *row, Joined(values));
    else
      AddUser(into, n, Joined(values));
  }
  TCoverPick cover;
  for (const TagLib::FLAC::Picture *p : const_cast<TagLib::Ogg::XiphComment &>(comments).pictureList())
    cover.Offer(p->data(), p->mimeType(), p->description(),
              p->type() == TagLib::FLAC::Picture::FrontCover);
  cover.Into(into);
}

void FromApe(const TagLib::APE::Tag &tag, TTags &into) {
  TCoverPick cover;
  for (const auto &[key, item] : tag.itemListMap()) {
    const QByteArray k = key.to8Bit(true).c_str();
    if (item.type() == TagLib::APE::Item::Binary) {
      // "Cover Art (Front)": a file name, a NUL, the picture.
      if (k.compare("Cover Art (Front)", Qt::CaseInsensitive) == 0) {
        const TagLib::ByteVector b = item.binaryData();
        const int nul = b.find('\0');
        if (nul >= 0) {
          const QByteArray file(b.data(), nul);
          const char *mime = file.toLower().endsWith(".png") ? "image/png" : "image/jpeg";
          cover.Offer(b.mid(unsigned(nul + 1)), mime, "", true);
        }
      }
      continue;
    }
    if (item.type() != TagLib::APE::Item::Text)
      continue;
    if (const TFieldNames *row = RowNamed(&TFieldNames::Ape, k))
      Found(into, *row, Joined(item.values()));
    else
      AddUser(into, Q(key), Joined(item.values()));
  }
  cover.Into(into);
}

void FromInfo(const TagLib::RIFF::Info::Tag &tag, TTags &into) {
  for (const auto &[id, text] : tag.fieldListMap()) {
    QByteArray name(id.data(), qsizetype(id.size()));
    if (name == "IPRT") // ffmpeg's name for the track number
      name = "ITRK";
    if (const TFieldNames *row = RowNamed(&TFieldNames::Info, name))
      Found(into, *row, Q(text));
  }
}

void FromMp4(const TagLib::Map<TagLib::String, TagLib::MP4::Item> &items, TTags &into) {
  const char *TFieldNames::*mp4 = &TFieldNames::Mp4;
  TCoverPick cover;
  for (const auto &[atom, item] : items) {
    const QByteArray name = atom.to8Bit(false).c_str(); // Latin-1: "\xA9nam"
    if (name == "covr") {
      for (const TagLib::MP4::CoverArt &art : item.toCoverArtList())
        cover.Offer(art.data(), art.format() == TagLib::MP4::CoverArt::PNG ? "image/png" : "image/jpeg",
                  "", true);
      continue;
    }
    const TFieldNames *row = RowNamed(mp4, name);
    if (!row) {
      const int colon = name.lastIndexOf(':');
      if (name.startsWith("----:") && colon > 4)
        AddUser(into, QString::fromUtf8(name.mid(colon + 1)), Joined(item.toStringList()));
      continue;
    }
    if (name == "trkn" || name == "disk") {
      const TagLib::MP4::Item::IntPair p = item.toIntPair();
      Found(into, *row, QString("%1/%2").arg(p.first).arg(p.second));
    } else if (name == "cpil") {
      if (item.toBool())
        Found(into, *row, "1");
    } else {
      Found(into, *row, Joined(item.toStringList()));
    }
  }
  cover.Into(into);
}

void FromCommonTag(const TagLib::Tag &tag, TTags &into) {
  TTags t;
  t.Title = CleanName(Q(tag.title()));
  t.Artist = CleanName(Q(tag.artist()));
  t.Album = CleanName(Q(tag.album()));
  t.Track = int(tag.track());
  if (tag.year() > 0)
    t.Set(TField::Date, QString::number(tag.year()));
  t.Set(TField::Genre, Q(tag.genre()));
  t.Set(TField::Comment, Q(tag.comment()));
  into.FillFrom(t);
}

void FromFlacPictures(const std::vector<TagLib::ByteVector> &blocks, TTags &into) {
  TCoverPick cover;
  for (const TagLib::ByteVector &block : blocks) {
    TagLib::FLAC::Picture p;
    if (p.parse(block))
      cover.Offer(p.data(), p.mimeType(), p.description(), p.type() == TagLib::FLAC::Picture::FrontCover);
  }
  cover.Into(into);
}

} // namespace SongTags
