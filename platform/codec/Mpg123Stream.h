#pragma once
// MP3 decoding through libmpg123, output forced to 16-bit stereo 44100 Hz
// (mpg123 resamples other rates and doubles mono itself).
#include <memory>
#include <string>
#include <vector>

#include "platform/codec/AudioDecoder.h"

struct mpg123_handle_struct;
class TReadAheadFile;

class TMpg123Stream : public TDecoder {
public:
  // Null when the file holds no MP3 audio that decodes.
  // `path` is the file name's exact bytes. native: for conversion, 16-bit
  // samples at the stream's own rate and channels, read with ReadSamples only.
  static std::unique_ptr<TMpg123Stream> Open(const std::string &path, bool native = false);
  ~TMpg123Stream() override;

  qint64 LengthFrames() const override { return length_; }
  qint64 Read(int16_t *out, qint64 frames) override;
  bool Seek(qint64 frame) override;
  TPcmFormat Format() const override { return format_; }
  qint64 ReadSamples(double *out, qint64 frames) override;

private:
  struct Closer {
    void operator()(mpg123_handle_struct *h) const;
  };
  // mpg123 reads through file_ to its last call: declared first, freed last.
  std::unique_ptr<TReadAheadFile> file_;
  std::unique_ptr<mpg123_handle_struct, Closer> mh_;
  qint64 length_ = 0;
  qint64 pos_ = 0; // next frame, to stop exactly at length_
  bool ended_ = false;
  bool native_ = false;
  TPcmFormat format_;
  // Frames of format_.Channels samples: the one read loop of both modes.
  qint64 ReadFrames(int16_t *out, qint64 frames);
};
