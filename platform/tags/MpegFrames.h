#pragma once
// Whether bytes hold MPEG audio, told by its frames' headers: the tag reader's
// test for an MP3 file, which has no signature of its own.
#include <QtGlobal>

namespace MpegFrames {

// A frame whose successor starts where its length says (or, with endsFile,
// whose end is the end of the n bytes at d), somewhere in those bytes.
bool HasFrames(const uchar *d, qint64 n, bool endsFile);

} // namespace MpegFrames
