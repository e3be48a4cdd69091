#include "platform/tags/ContainerTags.h"

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/asffile.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavpackfile.h>

#include "platform/tags/TagRead.h"

namespace SongTags {

namespace {

// Each file's own tag type, read through the map.
void Take(const TagLib::MP4::Tag &t, TTags &tags) { FromMp4(t.itemMap(), tags); }
void Take(const TagLib::Ogg::XiphComment &t, TTags &tags) { FromXiph(t, tags); }
void Take(const TagLib::APE::Tag &t, TTags &tags) { FromApe(t, tags); }
void Take(const TagLib::ID3v2::Tag &t, TTags &tags) { FromId3v2(t, tags); }
void Take(const TagLib::Tag &t, TTags &tags) { FromCommonTag(t, tags); }

template <class File> void ReadWith(TagLib::IOStream *stream, TTags &tags) {
  // Some parsers start where the stream stands. Audio properties unread:
  // they would walk the whole file.
  stream->seek(0);
  File f(stream, false);
  if (f.isValid() && f.tag())
    Take(*f.tag(), tags);
}

// WavPack, Monkey's Audio and Musepack: the APE tag, else TagLib's merge of
// it with an ID3v1 tag.
template <class File> void ReadApeOf(TagLib::IOStream *stream, TTags &tags) {
  stream->seek(0);
  File f(stream, false);
  if (f.isValid() && f.APETag())
    Take(*f.APETag(), tags);
  else if (f.isValid() && f.tag())
    Take(*static_cast<TagLib::Tag *>(f.tag()), tags);
}

// The codec of an Ogg file, from its first packet (at byte 28 of its first page).
void ReadOgg(TagLib::IOStream *stream, TTags &tags) {
  stream->seek(28);
  const TagLib::ByteVector packet = stream->readBlock(8);
  if (packet.startsWith("OpusHead"))
    ReadWith<TagLib::Ogg::Opus::File>(stream, tags);
  else if (packet.startsWith("\x01vorbis"))
    ReadWith<TagLib::Ogg::Vorbis::File>(stream, tags);
  else if (packet.startsWith("\x7f" "FLAC"))
    ReadWith<TagLib::Ogg::FLAC::File>(stream, tags);
  else if (packet.startsWith("Speex   "))
    ReadWith<TagLib::Ogg::Speex::File>(stream, tags);
}

} // namespace

void ReadContainerTags(TagLib::IOStream *stream, FileKind::THeadFormat kind, TTags &tags) {
  using K = FileKind::THeadFormat;
  switch (kind) {
  case K::Mp4:
    return ReadWith<TagLib::MP4::File>(stream, tags);
  case K::Ogg:
    return ReadOgg(stream, tags);
  case K::WavPack:
    return ReadApeOf<TagLib::WavPack::File>(stream, tags);
  case K::Ape:
    return ReadApeOf<TagLib::APE::File>(stream, tags);
  case K::Musepack:
    return ReadApeOf<TagLib::MPC::File>(stream, tags);
  case K::Aiff:
    return ReadWith<TagLib::RIFF::AIFF::File>(stream, tags);
  case K::Asf:
    return ReadWith<TagLib::ASF::File>(stream, tags);
  default:
    return; // raw AAC takes the MP3 reader's ID3 and APE tags; videos have none we read
  }
}

} // namespace SongTags
