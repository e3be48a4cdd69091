#include "platform/tags/TagBlocks.h"

#include <QtEndian>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/uniquefileidentifierframe.h>

namespace TagBlocks {
namespace {

TagLib::String ToTagLib(const QString &s) {
  const QByteArray utf8 = s.toUtf8();
  return TagLib::String(std::string(utf8.constData(), size_t(utf8.size())), TagLib::String::UTF8);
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

// "n" or "n/N"; empty without n.
QString OfTotal(int n, int total) {
  if (n <= 0)
    return {};
  return total > 0 ? QString("%1/%2").arg(n).arg(total) : QString::number(n);
}

// The text fields a rip adds, one row each: the Vorbis comment's name, and
// the ID3v2 frame, or the description of the TXXX frame that holds it.
struct TField {
  QString TTags::*member;
  const char *vorbis;
  const char *id3Frame;    // a text frame, or null
  const char *id3UserText; // a TXXX description, or null
};
const TField kFields[] = {
    {&TTags::AlbumArtist, "ALBUMARTIST", "TPE2", nullptr},
    {&TTags::Isrc, "ISRC", "TSRC", nullptr},
    {&TTags::MbAlbumId, "MUSICBRAINZ_ALBUMID", nullptr, "MusicBrainz Album Id"},
    {&TTags::MbReleaseGroupId, "MUSICBRAINZ_RELEASEGROUPID", nullptr, "MusicBrainz Release Group Id"},
    {&TTags::MbRecordingId, "MUSICBRAINZ_TRACKID", nullptr, nullptr}, // ID3: the UFID frame
    {&TTags::MbReleaseTrackId, "MUSICBRAINZ_RELEASETRACKID", nullptr, "MusicBrainz Release Track Id"},
    {&TTags::MbArtistId, "MUSICBRAINZ_ARTISTID", nullptr, "MusicBrainz Artist Id"},
    {&TTags::MbAlbumArtistId, "MUSICBRAINZ_ALBUMARTISTID", nullptr, "MusicBrainz Album Artist Id"},
    {&TTags::MbDiscId, "MUSICBRAINZ_DISCID", nullptr, "MusicBrainz Disc Id"},
};

TagLib::String::Type EncodingFor(const QString &text) {
  for (const QChar c : text)
    if (c.unicode() > 0xFF)
      return TagLib::String::UTF16;
  return TagLib::String::Latin1;
}

void AddText(TagLib::ID3v2::Tag &tag, const char *frame, const QString &text) {
  if (text.isEmpty())
    return;
  auto *f = new TagLib::ID3v2::TextIdentificationFrame(frame, EncodingFor(text));
  f->setText(ToTagLib(text));
  tag.addFrame(f);
}

} // namespace

QByteArray Id3v2(const TTags &tags) {
  if (tags.IsEmpty())
    return {};
  TagLib::ID3v2::Tag tag;
  tag.setTitle(ToTagLib(tags.Title));
  tag.setArtist(ToTagLib(tags.Artist));
  tag.setAlbum(ToTagLib(tags.Album));
  AddText(tag, "TRCK", OfTotal(tags.Track, tags.TrackTotal));
  AddText(tag, "TPOS", OfTotal(tags.Disc, tags.DiscTotal));
  tag.setYear(uint(qMax(0, tags.Year))); // TYER: version 2.3 holds no more of a date
  for (const TField &f : kFields) {
    const QString &value = tags.*f.member;
    if (value.isEmpty())
      continue;
    if (f.id3Frame) {
      AddText(tag, f.id3Frame, value);
    } else if (f.id3UserText) {
      auto *txxx = new TagLib::ID3v2::UserTextIdentificationFrame(EncodingFor(value));
      txxx->setDescription(f.id3UserText);
      txxx->setText(ToTagLib(value));
      tag.addFrame(txxx);
    }
  }
  if (!tags.MbRecordingId.isEmpty())
    tag.addFrame(new TagLib::ID3v2::UniqueFileIdentifierFrame(
        "http://musicbrainz.org", TagLib::ByteVector(tags.MbRecordingId.toUtf8().constData())));
  if (!tags.FrontCover.isEmpty() && tags.FrontCover.size() <= kMaxEmbeddedCoverBytes) {
    auto *apic = new TagLib::ID3v2::AttachedPictureFrame;
    apic->setMimeType(tags.FrontCover.startsWith("\x89PNG") ? "image/png" : "image/jpeg");
    apic->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    apic->setPicture(TagLib::ByteVector(tags.FrontCover.constData(), uint(tags.FrontCover.size())));
    tag.addFrame(apic);
  }
  const TagLib::ByteVector v = tag.render(TagLib::ID3v2::v3);
  return QByteArray(v.data(), int(v.size()));
}

QByteArray WavChunks(const TTags &tags) {
  if (tags.IsEmpty())
    return {};
  const QByteArray info = InfoField("INAM", tags.Title) + InfoField("IART", tags.Artist) +
                          InfoField("IPRD", tags.Album) +
                          (tags.Track > 0 ? InfoField("ITRK", QString::number(tags.Track)) : QByteArray());
  return (info.isEmpty() ? QByteArray() : Chunk("LIST", "INFO" + info)) + Chunk("id3 ", Id3v2(tags));
}

std::vector<std::pair<std::string, std::string>> VorbisComments(const TTags &tags) {
  std::vector<std::pair<std::string, std::string>> out;
  const auto add = [&out](const char *name, const QString &value) {
    if (!value.isEmpty())
      out.emplace_back(name, value.toStdString());
  };
  const auto number = [](int n) { return n > 0 ? QString::number(n) : QString(); };
  add("TITLE", tags.Title);
  add("ARTIST", tags.Artist);
  add("ALBUM", tags.Album);
  add("TRACKNUMBER", number(tags.Track));
  add("TRACKTOTAL", number(tags.TrackTotal));
  add("DISCNUMBER", number(tags.Disc));
  add("DISCTOTAL", number(tags.DiscTotal));
  add("DATE", tags.Date.isEmpty() ? number(tags.Year) : tags.Date);
  for (const TField &f : kFields)
    add(f.vorbis, tags.*f.member);
  return out;
}

} // namespace TagBlocks
