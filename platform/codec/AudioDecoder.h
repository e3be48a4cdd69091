#pragma once
// A source of PCM for the audio library: always 16-bit stereo at 44100 Hz,
// interleaved, whatever the file holds. Counts are frames (one left and one
// right sample, 4 bytes). A decoder is used by one thread at a time.
//
// A decoder opened for conversion instead keeps the file's own format
// (Format()): its frames are then the source's, and ReadSamples is how they
// are read.
#include <QtGlobal>
#include <cstdint>

#include "platform/codec/PcmFormat.h"

class TDecoder {
public:
  virtual ~TDecoder() = default;
  // Total frames the stream delivers.
  virtual qint64 LengthFrames() const = 0;
  // Fills up to `frames` frames; fewer only at the end of the data (0 = ended).
  virtual qint64 Read(int16_t *out, qint64 frames) = 0;
  // Moves to a frame from the start; false leaves the position unchanged.
  virtual bool Seek(qint64 frame) = 0;
  // True once a read ended for data that do not decode, or for data missing
  // that the file's header promised: the end was no end of the song.
  virtual bool Failed() const { return false; }

  // What the frames are: 16-bit stereo 44100 Hz unless opened for conversion.
  virtual TPcmFormat Format() const { return {}; }
  // Fills up to `frames` frames of Format().Channels samples each, full scale
  // ±1 (an integer sample of b bits divided by 2^(b-1), exactly); a float
  // source's samples as they are, also beyond ±1. Fewer only at the end.
  virtual qint64 ReadSamples(double *out, qint64 frames);
};

inline qint64 TDecoder::ReadSamples(double *out, qint64 frames) {
  int16_t pcm[2048];
  qint64 got = 0;
  while (got < frames) {
    const qint64 n = Read(pcm, qMin<qint64>(1024, frames - got));
    for (qint64 i = 0; i < n * 2; ++i)
      out[got * 2 + i] = pcm[i] / 32768.0;
    got += n;
    if (n == 0)
      break;
  }
  return got;
}
