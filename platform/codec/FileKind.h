#pragma once
// What a file's first bytes say it is. The one test that chooses a file's
// decoder and tells a song file by its content, shared by the audio layer,
// the tag reader and the command line, so that all three agree on a file.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace FileKind {

// Bytes a sniff looks at: at the file's start, and again behind an ID3v2 tag.
constexpr int kHeadBytes = 12;

// What a file's first 12 bytes say it is. MP3 is what is left: anything not
// recognised here is tried as MP3 frames. Every kind past Flac is decoded by
// the general decoder (platform/codec/FfmpegStream.h).
enum class THeadFormat {
  Mp3,
  Wav,      // RIFF, RF64 or Wave64
  Flac,     // "fLaC"
  Mp4,      // an ISO media file ("ftyp"): .m4a, .m4b, .mp4, also video
  Ogg,      // "OggS": Vorbis, Opus, FLAC in Ogg
  WavPack,  // "wvpk"
  Ape,      // Monkey's Audio, "MAC "
  Musepack, // "MPCK" (SV8) or "MP+" (SV7)
  Aiff,     // "FORM" with AIFF or AIFC
  Asf,      // the ASF header object's GUID: .wma, also video
  Aac,      // ADTS frames: raw AAC (.aac)
  Video,    // Matroska/WebM or AVI: played for their audio stream
};
THeadFormat SniffHead(const QByteArray &head);
bool IsWavHeader(const QByteArray &head); // SniffHead(head) == Wav
// The bytes an ID3v2 tag at the start of `head` takes (its header, body and
// footer); 0 when `head` starts with none.
qint64 Id3v2TagBytes(const QByteArray &head);
// The kind of a file that starts with `head` and holds `behindTag` where an
// ID3v2 tag at its start ends (empty without one): some taggers put such a
// tag in front of FLAC, WavPack, Monkey's Audio, Musepack and AAC streams.
THeadFormat Sniff(const QByteArray &head, const QByteArray &behindTag);
// Whether a file's name has the extension of a song kind read here (any
// case): ".mp3", ".m4a", ".opus"... The walks that look only at names (the
// command line's -r, the import's list of unreadable files) use it.
bool NamedLikeSong(const QByteArray &path);
// For a file picker: "*.mp3 *.wav *.flac *.m4a ...".
QString SongNamePatterns();
// Whether the general decoder reads this kind, rather than mpg123 or libsndfile.
constexpr bool IsGeneral(THeadFormat f) { return f > THeadFormat::Flac; }

} // namespace FileKind
