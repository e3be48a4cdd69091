#pragma once
// MP3 files from 16-bit stereo 44100 Hz PCM through the encoder library
// loaded at run time: create the file, write the ID3v2 tag, encode chunk by
// chunk, flush, write the length tag over the first frame (the one right after
// the ID3v2 tag), close. Every failure closes both the encoder stream and the
// file.
#include <vector>

#include "audio/AudioWriter.h"
#include "platform/base/OutFile.h"

class TMp3Writer : public TAudioWriter {
public:
  explicit TMp3Writer(const TMp3Choice &choice) : choice_(choice) {}
  ~TMp3Writer() override;
  // Starts an encoder stream for stereo 44100 Hz at the choice's bit rate or
  // VBR quality and header bits. InterfaceError when the encoder library is
  // not loaded (no file is created), InitializingStream when it refuses (the
  // created file stays, empty), WritingMp3 when the tag cannot be written.
  TWriteError Open(const QString &dest, const QString &source) override;
  // One encoder chunk: 16-bit samples (both channels counted) × 2.
  qint64 BlockBytes() const override { return qint64(chunkSamples_) * 2; }
  // EncodingError, WritingMp3.
  TWriteError Write(const int16_t *pcm, qint64 bytes) override;
  // Flushes the last frames and puts the length tag in place. ClosingStream,
  // FinalizingMp3.
  TWriteError Finish() override;

private:
  void Abort();
  TWriteError FileFailed(TWriteError error); // keeps the reason, aborts, returns error
  TMp3Choice choice_;
  uint32_t stream_ = 0;
  uint32_t chunkSamples_ = 0, bufferSize_ = 0;
  qint64 firstFrame_ = 0; // where the audio frames begin: after the ID3v2 tag
  std::vector<uint8_t> out_;
  TOutFile file_;
};
