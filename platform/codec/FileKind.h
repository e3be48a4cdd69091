#pragma once
// What a file's first bytes say it is. The one test that chooses a file's
// decoder and tells a song file by its content, shared by the audio layer,
// the tag reader and the command line, so that all three agree on a file.
#include <QByteArray>
#include <QtGlobal>

namespace FileKind {

// What a file's first 12 bytes say it is: a WAV (RIFF, RF64 or Wave64), a
// FLAC ("fLaC"), or anything else, which is tried as MP3 frames. The file
// openers also take a FLAC stream behind an ID3v2 tag for FLAC.
enum class THeadFormat { Mp3, Wav, Flac };
THeadFormat SniffHead(const QByteArray &head);
bool IsWavHeader(const QByteArray &head); // SniffHead(head) == Wav
// The bytes an ID3v2 tag at the start of `head` takes (its header, body and
// footer); 0 when `head` starts with none.
qint64 Id3v2TagBytes(const QByteArray &head);

} // namespace FileKind
