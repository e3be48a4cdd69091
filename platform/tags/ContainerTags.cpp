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

namespace SongTags {

namespace {

using Merger = void (*)(TTags &, const TagLib::Tag &);

template <class File> void ReadWith(TagLib::IOStream *stream, Merger merge, TTags &tags) {
  // Some parsers start where the stream stands. Audio properties unread:
  // they would walk the whole file.
  stream->seek(0);
  File f(stream, false);
  if (f.isValid() && f.tag())
    merge(tags, *f.tag());
}

// The codec of an Ogg file, from its first packet (at byte 28 of its first page).
void ReadOgg(TagLib::IOStream *stream, Merger merge, TTags &tags) {
  stream->seek(28);
  const TagLib::ByteVector packet = stream->readBlock(8);
  if (packet.startsWith("OpusHead"))
    ReadWith<TagLib::Ogg::Opus::File>(stream, merge, tags);
  else if (packet.startsWith("\x01vorbis"))
    ReadWith<TagLib::Ogg::Vorbis::File>(stream, merge, tags);
  else if (packet.startsWith("\x7f" "FLAC"))
    ReadWith<TagLib::Ogg::FLAC::File>(stream, merge, tags);
  else if (packet.startsWith("Speex   "))
    ReadWith<TagLib::Ogg::Speex::File>(stream, merge, tags);
}

} // namespace

void ReadContainerTags(TagLib::IOStream *stream, FileKind::THeadFormat kind, Merger merge, TTags &tags) {
  using K = FileKind::THeadFormat;
  switch (kind) {
  case K::Mp4:
    return ReadWith<TagLib::MP4::File>(stream, merge, tags);
  case K::Ogg:
    return ReadOgg(stream, merge, tags);
  case K::WavPack:
    return ReadWith<TagLib::WavPack::File>(stream, merge, tags);
  case K::Ape:
    return ReadWith<TagLib::APE::File>(stream, merge, tags);
  case K::Musepack:
    return ReadWith<TagLib::MPC::File>(stream, merge, tags);
  case K::Aiff:
    return ReadWith<TagLib::RIFF::AIFF::File>(stream, merge, tags);
  case K::Asf:
    return ReadWith<TagLib::ASF::File>(stream, merge, tags);
  default:
    return; // raw AAC takes the MP3 reader's ID3 and APE tags; videos have none we read
  }
}

} // namespace SongTags
