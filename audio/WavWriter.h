#pragma once
// WAV files: a 44-byte RIFF header for 16-bit stereo PCM at 44100 Hz, the
// decoded data as the audio library delivers them, the tags in chunks after
// the data (platform/tags/TagBlocks.h), and the two size fields patched once the
// data stop.
#include "audio/AudioWriter.h"
#include "platform/base/OutFile.h"

class TWavWriter : public TAudioWriter {
public:
  static constexpr int HeaderBytes = 44;
  static constexpr qint64 Block = 40960; // read and written per block

  ~TWavWriter() override;
  // Writes the header with both sizes 0.
  TWriteError Open(const QString &dest, const QString &source) override;
  qint64 BlockBytes() const override { return Block; }
  // WritingWav on a short write (a full disk).
  TWriteError Write(const int16_t *pcm, qint64 bytes) override;
  // Appends the tags' chunks and patches both sizes for the data written;
  // WritingWav when the data, the tags or the patch did not reach the file.
  TWriteError Finish() override;

private:
  bool Append(const void *data, qint64 bytes);
  TOutFile file_;
  bool failed_ = false;
};
