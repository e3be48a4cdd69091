#pragma once
// A song's picture, for the desktop's media controls: the front cover
// embedded in its tags (an ID3v2 APIC frame, a FLAC picture block, an MP4
// covr atom), else the cover.jpg or folder.jpg beside it.
//
// Tags are outside input: a picture larger than kMaxCoverBytes is passed
// over. For one thread at a time per file; nothing here throws.
#include <QByteArray>
#include <QString>

namespace CoverArt {

constexpr qsizetype kMaxCoverBytes = 8 << 20;

// The embedded picture's bytes (the front cover where several are, else the
// first), empty when there is none. path: the file name's bytes.
QByteArray EmbeddedCover(const QByteArray &path);

// The song's cover as a local file: the embedded picture written once into
// cacheFolder (named by its content's hash, so one album's songs share it),
// else cover.jpg or folder.jpg (any case) in the song's folder; empty when
// there is none or the cache cannot be written.
QString CoverFile(const QString &songPath, const QString &cacheFolder);

} // namespace CoverArt
