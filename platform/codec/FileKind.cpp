#include "platform/codec/FileKind.h"

#include <QStringList>

namespace FileKind {

bool IsWavHeader(const QByteArray &head) {
  if (head.size() < 12)
    return false;
  const QByteArray tag = head.left(4);
  if (tag == "riff") // Wave64 starts with a GUID whose first bytes read "riff"
    return true;
  return (tag == "RIFF" || tag == "RIFX" || tag == "RF64") && head.mid(8, 4) == "WAVE";
}

namespace {
const char *const kSongExtensions[] = {
    "mp3", "wav", "flac", "m4a", "m4b", "mp4", "aac", "ogg", "oga", "opus",
    "wv",  "ape", "mpc",  "aif", "aiff", "aifc", "wma"};

// An ADTS header: twelve sync bits, then MPEG version, layer 00 (which MPEG
// audio never uses, so no MP3 frame reads as one), a sample-rate index below
// 13, and a frame length of at least its own header.
bool IsAdts(const QByteArray &h) {
  if (h.size() < 7)
    return false;
  const auto b = [&](int i) { return uchar(h[i]); };
  const int frameBytes = (b(3) & 3) << 11 | b(4) << 3 | b(5) >> 5;
  return b(0) == 0xFF && (b(1) & 0xF6) == 0xF0 && ((b(2) >> 2) & 15) < 13 && frameBytes >= 7;
}
} // namespace

THeadFormat SniffHead(const QByteArray &head) {
  if (IsWavHeader(head))
    return THeadFormat::Wav;
  if (head.startsWith("fLaC"))
    return THeadFormat::Flac;
  if (head.mid(4, 4) == "ftyp")
    return THeadFormat::Mp4;
  if (head.startsWith("OggS"))
    return THeadFormat::Ogg;
  if (head.startsWith("wvpk"))
    return THeadFormat::WavPack;
  if (head.startsWith("MAC "))
    return THeadFormat::Ape;
  if (head.startsWith("MPCK") || head.startsWith("MP+"))
    return THeadFormat::Musepack;
  if (head.startsWith("FORM") && (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC"))
    return THeadFormat::Aiff;
  if (head.startsWith(QByteArray::fromHex("3026b2758e66cf11")))
    return THeadFormat::Asf;
  if (head.startsWith(QByteArray::fromHex("1a45dfa3")) ||
      (head.startsWith("RIFF") && head.mid(8, 4) == "AVI "))
    return THeadFormat::Video;
  if (IsAdts(head))
    return THeadFormat::Aac;
  return THeadFormat::Mp3;
}

bool NamedLikeSong(const QByteArray &path) {
  const qsizetype dot = path.lastIndexOf('.');
  if (dot < 0 || path.indexOf('/', dot) >= 0)
    return false;
  const QByteArray ext = path.mid(dot + 1).toLower();
  for (const char *e : kSongExtensions)
    if (ext == e)
      return true;
  return false;
}

QString SongNamePatterns() {
  QStringList patterns;
  for (const char *e : kSongExtensions)
    patterns << QStringLiteral("*.") + QLatin1String(e);
  return patterns.join(' ');
}

qint64 Id3v2TagBytes(const QByteArray &head) {
  // "ID3", version, revision, flags, then a 28-bit size in four 7-bit bytes.
  if (head.size() < 10 || !head.startsWith("ID3"))
    return 0;
  qint64 size = 0;
  for (int i = 6; i < 10; ++i) {
    if (uchar(head[i]) & 0x80)
      return 0;
    size = size << 7 | uchar(head[i]);
  }
  const bool footer = uchar(head[5]) & 0x10;
  return 10 + size + (footer ? 10 : 0);
}

THeadFormat Sniff(const QByteArray &head, const QByteArray &behindTag) {
  const THeadFormat first = SniffHead(head);
  if (first != THeadFormat::Mp3 || behindTag.isEmpty())
    return first;
  // Only streams that taggers prefix: a WAV or an MP4 behind an ID3 tag is
  // no file any program writes, and the MP3 reader passes over junk.
  switch (const THeadFormat behind = SniffHead(behindTag)) {
  case THeadFormat::Flac:
  case THeadFormat::WavPack:
  case THeadFormat::Ape:
  case THeadFormat::Musepack:
  case THeadFormat::Aac:
    return behind;
  default:
    return first;
  }
}

} // namespace FileKind
