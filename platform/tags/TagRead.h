#pragma once
// TagLib's tags of each format read into TTags through the field map. Each
// reader fills only the fields still empty, so tags read best first win.
// Names: the title, artist, album, album artist and track number, cleaned as
// the library stores them (one line each); other text keeps its line breaks.
#include <vector>

#include "platform/tags/TagMap.h"

namespace TagLib {
class ByteVector;
class Tag;
namespace ID3v2 { class Tag; }
namespace Ogg { class XiphComment; }
namespace APE { class Tag; }
namespace RIFF::Info { class Tag; }
namespace MP4 { class Item; }
template <class Key, class T> class Map;
class String;
} // namespace TagLib

namespace SongTags {

void FromId3v2(const TagLib::ID3v2::Tag &tag, TTags &into);
// Also the pictures of an Ogg stream's METADATA_BLOCK_PICTURE comments.
void FromXiph(const TagLib::Ogg::XiphComment &comments, TTags &into);
void FromApe(const TagLib::APE::Tag &tag, TTags &into);
void FromInfo(const TagLib::RIFF::Info::Tag &tag, TTags &into);
// An MP4 file's ilst atoms, as TagLib::MP4::Tag::itemMap() gives them.
void FromMp4(const TagLib::Map<TagLib::String, TagLib::MP4::Item> &items, TTags &into);
// What TagLib's common tag says of a format the map has no column for (ASF):
// the names, track number, year, genre and comment.
void FromCommonTag(const TagLib::Tag &tag, TTags &into);
// The bodies of a FLAC file's PICTURE blocks.
void FromFlacPictures(const std::vector<TagLib::ByteVector> &blocks, TTags &into);

// Blanks and control characters off both ends; line breaks and other control
// characters inside become spaces, half a UTF-16 pair the replacement character.
QString CleanName(QString s);

} // namespace SongTags
