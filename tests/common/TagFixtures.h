#pragma once
// Song files with tags, built byte by byte so that each tag version and text
// encoding is exactly the one a case names.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

namespace TagFixture {

// ID3v2 text encodings.
enum Encoding { Latin1 = 0, Utf16Bom = 1, Utf16Be = 2, Utf8 = 3 };

// One text frame's body: the encoding byte and the text.
QByteArray Text(Encoding e, const QString &text);
// One frame of an ID3v2.2, 2.3 or 2.4 tag (version 2, 3 or 4).
QByteArray Frame(int version, const QByteArray &id, const QByteArray &body);
// A whole ID3v2 tag of those frames.
QByteArray Id3v2(int version, const QByteArray &frames);
// The 128-byte ID3v1.1 tag.
QByteArray Id3v1(const QByteArray &title, const QByteArray &artist, const QByteArray &album, int track);
// An APEv2 tag (header, items, footer) of UTF-8 text items.
QByteArray Ape(const std::vector<std::pair<QByteArray, QString>> &items);
// A few silent MPEG-1 layer III frames: what makes a file an MP3 by content.
QByteArray Mp3Audio();
// A short 16-bit stereo WAV, with these chunks after its data chunk.
QByteArray Wav(const QByteArray &chunksAfterData = QByteArray());
// A RIFF chunk, padded to an even length.
QByteArray Chunk(const QByteArray &id, const QByteArray &body);
// A LIST/INFO chunk of these fields (INAM, IART, IPRD, IPRT...).
QByteArray InfoList(const std::vector<std::pair<QByteArray, QByteArray>> &fields);

// An MP3 with an ID3v2.4 tag of title, artist and album (UTF-8), each left
// out when empty.
QByteArray TaggedMp3(const QString &title, const QString &artist, const QString &album);
// A tenth of a second of silence as FLAC, as our encoder writes it, with these
// Vorbis comments ({"TITLE", "Intro"}).
QByteArray Flac(const std::vector<std::pair<std::string, std::string>> &comments = {});

// Writes bytes to the file name in dir, its folders made; the file's path,
// empty when it cannot be written.
QString SongFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

} // namespace TagFixture
