#pragma once
// WAV files at the source's own format: integers of 8 (unsigned), 16, 24 or
// 32 bits or 32-bit floats, any rate and channel count. Stereo and mono keep
// the classic header (PCM of up to 16 bits in 44 bytes, or IEEE float with
// its fact chunk); more channels, integers of more bits or an unusual layout
// are WAVE_FORMAT_EXTENSIBLE, which carries the speaker layout. The tags go
// in chunks after the data (platform/tags/TagBlocks.h), and the size fields
// are patched once the data stop.
#include <vector>

#include "audio/AudioWriter.h"
#include "platform/base/OutFile.h"

class TWavWriter : public TAudioWriter {
public:
  static constexpr qint64 Block = 10240; // frames read and written per block

  // bits: as TWriteChoices::Bits.
  explicit TWavWriter(int bits = 0) : bits_(bits) {}
  ~TWavWriter() override;
  // Writes the header with its sizes 0.
  TWriteError Open(const QString &dest, const QString &source, const TPcmFormat &format,
                   qint64 frames) override;
  qint64 BlockFrames() const override { return Block; }
  // WritingWav on a short write (a full disk).
  TWriteError Write(const double *samples, qint64 frames) override;
  // Appends the tags' chunks and patches the sizes for the data written;
  // WritingWav when the data, the tags or the patch did not reach the file.
  TWriteError Finish() override;
  // The header for `format` with its sizes 0, and where the data chunk's
  // size field and (for floats) the fact chunk's count lie in it.
  static QByteArray Header(const TPcmFormat &format, qint64 *dataSizeAt, qint64 *factAt);

private:
  bool Append(const void *data, qint64 bytes);
  int bits_;
  TPcmFormat format_;
  qint64 dataSizeAt_ = 0, factAt_ = 0;
  TOutFile file_;
  std::vector<char> bytes_;
  bool failed_ = false;
};
