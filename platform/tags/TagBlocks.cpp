#include "platform/tags/TagBlocks.h"

#include <QtEndian>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4item.h>
#include <taglib/mp4tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/unsynchronizedlyricsframe.h>

namespace TagBlocks {
namespace {

using SongTags::TField;
using SongTags::TFieldNames;

TagLib::String ToTagLib(const QString &s) {
  const QByteArray utf8 = s.toUtf8();
  return TagLib::String(std::string(utf8.constData(), size_t(utf8.size())), TagLib::String::UTF8);
}

TagLib::ByteVector Bytes(const QByteArray &b) { return TagLib::ByteVector(b.constData(), unsigned(b.size())); }

bool SecondOfPair(const char *name) { return name && QByteArray(name).endsWith("#2"); }

// The value a row writes: a number and its total as "3/12" where the format
// keeps the pair in one field (pairs), the number alone where not.
QString RowValue(const TTags &tags, const TFieldNames &row, bool pairs) {
  const TField f = row.Field;
  if (f == TField::Track || f == TField::Disc) {
    const int n = tags.Number(f), total = tags.Number(f == TField::Track ? TField::TrackTotal : TField::DiscTotal);
    if (n <= 0)
      return {};
    return pairs && total > 0 ? QString("%1/%2").arg(n).arg(total) : QString::number(n);
  }
  return tags.Get(f);
}

// A RIFF chunk: id, little-endian size, body, and the pad byte an odd body needs.
QByteArray Chunk(const char id[4], const QByteArray &body) {
  char size[4];
  qToLittleEndian(quint32(body.size()), size);
  QByteArray c = QByteArray(id, 4) + QByteArray(size, 4) + body;
  if (body.size() % 2)
    c += '\0';
  return c;
}

// An INFO field: NUL-terminated text, cut at any NUL of its own.
QByteArray InfoField(const char id[4], const QString &text) {
  QByteArray z = text.toUtf8();
  z.truncate(int(qstrnlen(z.constData(), uint(z.size()))));
  return z.isEmpty() ? QByteArray() : Chunk(id, z + '\0');
}

TagLib::ID3v2::Frame *Id3Frame(const QByteArray &id, const QString &value) {
  using namespace TagLib::ID3v2;
  // Latin-1 where the text allows; TagLib takes UTF-16 for version 2.3 where not.
  constexpr TagLib::String::Type latin1 = TagLib::String::Latin1;
  if (id.startsWith("TXXX:")) {
    auto *f = new UserTextIdentificationFrame(latin1);
    f->setDescription(ToTagLib(QString::fromUtf8(id.mid(5))));
    f->setText(ToTagLib(value));
    return f;
  }
  if (id.startsWith("UFID:"))
    return new UniqueFileIdentifierFrame(ToTagLib(QString::fromUtf8(id.mid(5))), Bytes(value.toUtf8()));
  if (id == "COMM") {
    auto *f = new CommentsFrame(latin1);
    f->setLanguage("eng");
    f->setText(ToTagLib(value));
    return f;
  }
  if (id == "USLT") {
    auto *f = new UnsynchronizedLyricsFrame(latin1);
    f->setLanguage("eng");
    f->setText(ToTagLib(value));
    return f;
  }
  auto *f = new TextIdentificationFrame(Bytes(id), latin1);
  f->setText(ToTagLib(value));
  return f;
}

// A Vorbis comment's name: printable ASCII without "=".
bool VorbisName(const QString &name) {
  if (name.isEmpty())
    return false;
  for (const QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() > 0x7D || c == '=')
      return false;
  return true;
}

} // namespace

QByteArray Id3v2(const TTags &tags) {
  if (tags.IsEmpty())
    return {};
  TagLib::ID3v2::Tag tag;
  for (const TFieldNames &row : SongTags::FieldMap()) {
    const QString value = row.Id3 && !SecondOfPair(row.Id3) ? RowValue(tags, row, true) : QString();
    if (!value.isEmpty())
      tag.addFrame(Id3Frame(row.Id3, value));
  }
  for (const auto &[name, value] : tags.User)
    tag.addFrame(Id3Frame("TXXX:" + name.toUtf8(), value));
  if (!tags.Cover.IsEmpty()) {
    auto *f = new TagLib::ID3v2::AttachedPictureFrame;
    f->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    f->setMimeType(ToTagLib(tags.Cover.Mime));
    f->setDescription(ToTagLib(tags.Cover.Description));
    f->setPicture(Bytes(tags.Cover.Data));
    tag.addFrame(f);
  }
  const TagLib::ByteVector v = tag.render(TagLib::ID3v2::v3);
  return QByteArray(v.data(), int(v.size()));
}

QByteArray WavChunks(const TTags &tags) {
  if (tags.IsEmpty())
    return {};
  QByteArray info;
  for (const TFieldNames &row : SongTags::FieldMap())
    if (row.Info)
      info += InfoField(row.Info, RowValue(tags, row, false));
  return (info.isEmpty() ? QByteArray() : Chunk("LIST", "INFO" + info)) + Chunk("id3 ", Id3v2(tags));
}

TComments VorbisComments(const TTags &tags) {
  TComments out;
  auto add = [&](const QString &name, const QString &value) {
    if (VorbisName(name) && !value.isEmpty())
      out.emplace_back(name.toStdString(), value.toUtf8().toStdString());
  };
  for (const TFieldNames &row : SongTags::FieldMap())
    add(row.Vorbis, RowValue(tags, row, false));
  for (const auto &[name, value] : tags.User)
    add(name, value);
  return out;
}

QByteArray FlacPicture(const TPicture &cover) {
  if (cover.IsEmpty())
    return {};
  TagLib::FLAC::Picture p;
  p.setType(TagLib::FLAC::Picture::FrontCover);
  p.setMimeType(ToTagLib(cover.Mime));
  p.setDescription(ToTagLib(cover.Description));
  p.setData(Bytes(cover.Data));
  const TagLib::ByteVector v = p.render();
  return QByteArray(v.data(), int(v.size()));
}

TMp4Items Mp4Items(const TTags &tags) {
  TMp4Items items;
  for (const TFieldNames &row : SongTags::FieldMap()) {
    if (!row.Mp4 || SecondOfPair(row.Mp4))
      continue;
    const QByteArray atom(row.Mp4);
    const TagLib::String key(atom.constData(), TagLib::String::Latin1);
    if (atom == "trkn" || atom == "disk") {
      const bool track = atom == "trkn";
      const int n = tags.Number(track ? TField::Track : TField::Disc);
      if (n > 0)
        items.insert(key, TagLib::MP4::Item(n, tags.Number(track ? TField::TrackTotal : TField::DiscTotal)));
    } else if (atom == "cpil") {
      if (tags.Number(TField::Compilation) > 0)
        items.insert(key, TagLib::MP4::Item(true));
    } else if (const QString v = tags.Get(row.Field); !v.isEmpty()) {
      items.insert(key, TagLib::MP4::Item(TagLib::StringList(ToTagLib(v))));
    }
  }
  for (const auto &[name, value] : tags.User)
    items.insert(ToTagLib("----:com.apple.iTunes:" + name), TagLib::MP4::Item(TagLib::StringList(ToTagLib(value))));
  if (!tags.Cover.IsEmpty()) {
    const auto format = tags.Cover.Mime == "image/png" ? TagLib::MP4::CoverArt::PNG : TagLib::MP4::CoverArt::JPEG;
    TagLib::MP4::CoverArtList covers;
    covers.append(TagLib::MP4::CoverArt(format, Bytes(tags.Cover.Data)));
    items.insert("covr", TagLib::MP4::Item(covers));
  }
  return items;
}

} // namespace TagBlocks
