#pragma once
// The tags of the containers that the general decoder plays: MP4 atoms
// (©nam, ©ART, ©alb, trkn), the Xiph comments of Ogg Vorbis, Opus and FLAC,
// APE tags of WavPack, Monkey's Audio and Musepack, the ID3v2 chunk of AIFF
// and the ASF attributes of WMA, each read by TagLib's own parser for it.
#include <QString>

#include "platform/codec/FileKind.h"

namespace TagLib {
class IOStream;
class Tag;
} // namespace TagLib

namespace SongTags {

struct TTags;

// Merges into `tags` those of the file `stream` holds, which is of `kind`.
// `merge` takes each TagLib tag found, best first.
void ReadContainerTags(TagLib::IOStream *stream, FileKind::THeadFormat kind,
                       void (*merge)(TTags &, const TagLib::Tag &), TTags &tags);

} // namespace SongTags
