#pragma once
// The tags written into our outputs, built through the field map
// (platform/TagMap.h) before or after the audio, never by rewriting a
// finished file.
//
// MP3: an ID3v2.3 tag, text in ISO-8859-1 where it fits and UTF-16 with a
// byte-order mark where it does not, as version 2.3 allows no UTF-8; the
// date as TYER; the cover as an APIC frame. It goes before the first audio
// frame; the encoder's length tag frame then starts at the tag's size
// instead of at 0.
//
// WAV: the chunks that follow the data chunk, so the header stays and
// players that stop at the data chunk play the file as before: a LIST/INFO
// chunk of the fields INFO has names for (UTF-8, which both TagLib and
// ffmpeg read there) and an "id3 " chunk holding the whole ID3v2.3 tag,
// cover included. The RIFF size counts them; the data size does not.
//
// FLAC and Ogg: Vorbis comments, and the cover as a FLAC picture.
#include <QByteArray>
#include <string>
#include <utility>
#include <vector>

#include "platform/tags/Tags.h"

namespace TagLib::MP4 { class Item; }
namespace TagLib { template <class Key, class T> class Map; class String; }

namespace TagBlocks {

// The ID3v2.3 tag for `tags` (with the padding TagLib leaves for later edits
// in place); empty when there is nothing to say.
QByteArray Id3v2(const TTags &tags);

// LIST/INFO and "id3 " chunks, each of even length; empty when there is
// nothing to say. They follow a data chunk of even length: data of an odd
// length get one zero pad byte first, counted in neither the data size nor
// these chunks.
QByteArray WavChunks(const TTags &tags);

// Vorbis comments (FLAC, Opus) in the map's order, then the user text, e.g. {"TITLE",
// "Intro"}, as UTF-8. Names a comment cannot carry (with "=" or outside
// printable ASCII) are left out.
using TComments = std::vector<std::pair<std::string, std::string>>;
TComments VorbisComments(const TTags &tags);
// The cover as the body of a FLAC PICTURE block (front cover), which Ogg
// streams carry base64-encoded as METADATA_BLOCK_PICTURE; empty for none.
QByteArray FlacPicture(const TPicture &cover);

// The MP4 atoms (ilst items) for `tags`, the cover as covr.
using TMp4Items = TagLib::Map<TagLib::String, TagLib::MP4::Item>;
TMp4Items Mp4Items(const TTags &tags);

} // namespace TagBlocks
