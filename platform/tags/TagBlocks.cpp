#include "platform/tags/TagBlocks.h"

#include <QtEndian>
#include <taglib/id3v2tag.h>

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

} // namespace

QByteArray Id3v2(const TTags &tags) {
  if (tags.IsEmpty())
    return {};
  TagLib::ID3v2::Tag tag;
  tag.setTitle(ToTagLib(tags.Title));
  tag.setArtist(ToTagLib(tags.Artist));
  tag.setAlbum(ToTagLib(tags.Album));
  tag.setTrack(uint(qMax(0, tags.Track)));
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
  std::vector<std::pair<std::string, std::string>> comments;
  for (const auto &[name, value] :
       {std::pair{"TITLE", tags.Title}, {"ARTIST", tags.Artist}, {"ALBUM", tags.Album},
        {"TRACKNUMBER", tags.Track > 0 ? QString::number(tags.Track) : QString()}})
    if (!value.isEmpty())
      comments.emplace_back(name, value.toStdString());
  return comments;
}

} // namespace TagBlocks
