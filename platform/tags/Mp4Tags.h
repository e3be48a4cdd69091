#pragma once
// The iTunes tags of an MP4 file our writer has just made and not yet
// named: every field of the map and the cover (TagBlocks::Mp4Items), and the
// iTunSMPB item that states the encoder's delay, its padding and
// the song's exact sample count, which players use for gapless playback.
// FFmpeg's muxer writes no freeform items, so TagLib adds them to the file's
// index, which the muxer put at its end: only that last box is rewritten.
#include <QString>

#include "platform/tags/Tags.h"

namespace Mp4Tags {

// "00000000 00000400 000001C0 0000000000A0F3C0": zero, the delay, the
// padding and the samples, hexadecimal, as iTunes writes it.
QString ItunSmpb(int delay, qint64 padding, qint64 samples);
// False with the reason when the file cannot be read or saved.
bool Write(const QString &path, const TTags &tags, const QString &itunSmpb, QString *why);

} // namespace Mp4Tags
