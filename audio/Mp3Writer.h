#pragma once
// MP3 files through the encoder library loaded at run time: create the file,
// write the ID3v2 tag, encode chunk by chunk, flush, write the length tag
// over the first frame (the one right after the ID3v2 tag), close. The
// source's samples go through a stereo feed (platform/codec/StereoFeed.h):
// a rate MP3 lacks is resampled and more than two channels mixed down, which
// Notice() says; a mono source makes a mono MP3. Every failure closes both
// the encoder stream and the file.
#include <memory>
#include <vector>

#include "audio/AudioWriter.h"
#include "platform/base/OutFile.h"

class TStereoFeed;

class TMp3Writer : public TAudioWriter {
public:
  explicit TMp3Writer(const TMp3Choice &choice);
  ~TMp3Writer() override;
  // Starts an encoder stream at the choice's bit rate or VBR quality and
  // header bits, in joint stereo where the choice or VBR asks for it.
  // InterfaceError when the encoder library is not loaded (no file is
  // created), InitializingStream when it refuses (the created file stays,
  // empty), WritingMp3 when the tag cannot be written.
  TWriteError Open(const QString &dest, const QString &source, const TPcmFormat &format,
                   qint64 frames) override;
  qint64 BlockFrames() const override { return 1152; }
  // EncodingError, WritingMp3.
  TWriteError Write(const double *samples, qint64 frames) override;
  // Flushes the last frames and puts the length tag in place. ClosingStream,
  // FinalizingMp3.
  TWriteError Finish() override;
  QString Notice() const override;

private:
  void Abort();
  TWriteError FileFailed(TWriteError error); // keeps the reason, aborts, returns error
  // Encodes the feed's whole chunks; with `all`, also its last part.
  TWriteError Encode(bool all);
  TMp3Choice choice_;
  std::unique_ptr<TStereoFeed> feed_;
  uint32_t stream_ = 0;
  uint32_t chunkSamples_ = 0, bufferSize_ = 0;
  qint64 firstFrame_ = 0; // where the audio frames begin: after the ID3v2 tag
  std::vector<uint8_t> out_;
  TOutFile file_;
};
