#include "platform/codec/FileKind.h"

namespace FileKind {

bool IsWavHeader(const QByteArray &head) {
  if (head.size() < 12)
    return false;
  const QByteArray tag = head.left(4);
  if (tag == "riff") // Wave64 starts with a GUID whose first bytes read "riff"
    return true;
  return (tag == "RIFF" || tag == "RIFX" || tag == "RF64") && head.mid(8, 4) == "WAVE";
}

THeadFormat SniffHead(const QByteArray &head) {
  if (IsWavHeader(head))
    return THeadFormat::Wav;
  return head.startsWith("fLaC") ? THeadFormat::Flac : THeadFormat::Mp3;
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

} // namespace FileKind
