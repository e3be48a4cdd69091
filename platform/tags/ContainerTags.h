#pragma once
// The tags of the containers that the general decoder plays: MP4 atoms, the
// Xiph comments of Ogg Vorbis, Opus and FLAC, APE tags of WavPack, Monkey's
// Audio and Musepack and the ID3v2 chunk of AIFF, each read by TagLib's own
// parser for it and taken through the field map (platform/tags/TagRead.h);
// of the ASF attributes of WMA, the fields TagLib's common tag has.
#include <QString>

#include "platform/codec/FileKind.h"

namespace TagLib {
class IOStream;
} // namespace TagLib

namespace SongTags {

struct TTags;

// Fills the fields of `tags` still empty from the file `stream` holds, which
// is of `kind`.
void ReadContainerTags(TagLib::IOStream *stream, FileKind::THeadFormat kind, TTags &tags);

} // namespace SongTags
