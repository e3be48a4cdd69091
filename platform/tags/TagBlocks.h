#pragma once
// The bytes of the tags written into our outputs, built before or after the
// audio, never by rewriting a finished file.
//
// MP3: an ID3v2.3 tag (TIT2, TPE1, TALB, TRCK and what a rip adds: TPE2,
// TPOS, TYER, TSRC, the MusicBrainz IDs as TXXX and UFID frames named as the
// common taggers name them, the cover as APIC), text in ISO-8859-1 where it
// fits and UTF-16 with a byte-order mark where it does not, as version 2.3
// allows no UTF-8. It goes before the first audio frame; the encoder's length
// tag frame then starts at the tag's size instead of at 0.
//
// WAV: the chunks that follow the data chunk, so the 44-byte header stays and
// players that stop at the data chunk play the file as before: a LIST/INFO
// chunk (INAM, IART, IPRD, ITRK; UTF-8, which both TagLib and ffmpeg read
// there) and an "id3 " chunk holding the same ID3v2.3 tag. The RIFF size
// counts them; the data size does not.
#include <QByteArray>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "platform/tags/Tags.h"

namespace TagBlocks {

// The ID3v2.3 tag for `tags` (with the padding TagLib leaves for later edits
// in place); empty when there is nothing to say.
QByteArray Id3v2(const TTags &tags);

// LIST/INFO and "id3 " chunks, each of even length; empty when there is
// nothing to say. They follow a data chunk of even length: data of an odd
// length get one zero pad byte first, counted in neither the data size nor
// these chunks.
QByteArray WavChunks(const TTags &tags);

// Vorbis comments (FLAC, Opus), in UTF-8, in a fixed order, named as the common
// taggers name them (TITLE, TRACKNUMBER, TRACKTOTAL, MUSICBRAINZ_ALBUMID, ...).
std::vector<std::pair<std::string, std::string>> VorbisComments(const TTags &tags);

// The front cover of a file is embedded up to this size; a larger one only
// lies beside the files.
constexpr qsizetype kMaxEmbeddedCoverBytes = 1 << 20;

} // namespace TagBlocks
