#pragma once
// MP3 files from 16-bit stereo 44100 Hz PCM through the encoder library
// loaded at run time: create the file, encode chunk by chunk, flush, write the
// length tag over the first frame, close. No widgets: any thread may write a
// file, one writer per file. Failures come back as the names the program
// reports them by, empty for success; every failure closes both the encoder
// stream and the file.
#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

// The bit rates the dialogs and the command line offer (kbit/s), and the one
// taken where a stored rate is none of them.
constexpr int OfferedBitRates[] = {128, 160, 192, 224, 256, 320};
constexpr int DefaultBitRate = 256;

class TMp3Writer {
public:
  ~TMp3Writer();
  // Creates (or truncates) dest and starts an encoder stream for stereo 44100 Hz
  // at bitRate kbit/s with the three header bits. "Destination File" when dest
  // cannot be created or is the file `source` names (the source is never
  // opened for writing), "Initializing Stream" when the encoder refuses (the
  // created file stays, empty).
  QString Open(const QString &dest, int bitRate, bool crc, bool original, bool priv,
               const QString &source = QString());
  // 16-bit samples a chunk holds, both channels counted.
  int ChunkSamples() const { return int(chunkSamples_); }
  // Encodes `samples` 16-bit samples (even, at most ChunkSamples) and appends
  // the frames; *written gets their bytes. "Encoding Error", "Writing MP3".
  QString Encode(const int16_t *pcm, int samples, qint64 *written);
  // Flushes the last frames, puts the length tag in place and closes.
  // "Closing Stream", "Finalizing MP3".
  QString Close();
  // Why the file could not be created or written, as the system says it
  // ("No space left on device"); empty while nothing failed.
  QString ErrorText() const { return error_; }

private:
  void Abort();
  QString FileFailed(const char *name); // keeps the reason, aborts, returns name
  uint32_t stream_ = 0;
  uint32_t chunkSamples_ = 0, bufferSize_ = 0;
  std::vector<uint8_t> out_;
  QFile file_;
  QString error_;
};
