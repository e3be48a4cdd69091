#pragma once
// A source of PCM for the audio library: always 16-bit stereo at 44100 Hz,
// interleaved, whatever the file holds. Counts are frames (one left and one
// right sample, 4 bytes). A decoder is used by one thread at a time.
#include <QtGlobal>
#include <cstdint>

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
};
