#pragma once
// Ogg Opus files from 16-bit stereo 44100 Hz PCM through libopusenc, which
// resamples to Opus's 48 kHz and states the pre-skip and the last granule,
// so that the file decodes to exactly the samples given (at 48 kHz). Vorbis
// comments in the header; its output gain is 0.
//
// One encoder per file, used by one thread at a time. Every failure is a
// plain false with the reason kept in Error(); the file is closed by Finish
// or the destructor, never deleted.
#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/OutFile.h"

struct OggOpusEnc;

class TOpusEncoder {
public:
  using TComments = std::vector<std::pair<std::string, std::string>>;

  TOpusEncoder();
  ~TOpusEncoder();
  TOpusEncoder(const TOpusEncoder &) = delete;
  TOpusEncoder &operator=(const TOpusEncoder &) = delete;

  // Creates (or truncates) path, by its exact bytes, for `kbps` kbit/s.
  // False when the file cannot be created (CreateFailed) or libopusenc
  // refuses the settings.
  bool Open(const QString &path, int kbps, const TComments &comments);
  bool CreateFailed() const { return createFailed_; }
  // Interleaved left/right samples; frames: sample pairs.
  bool Write(const int16_t *pcm, int frames);
  // Encodes what is buffered, writes the last page and closes.
  bool Finish();
  const QString &Error() const { return error_; }

private:
  struct TFree {
    void operator()(OggOpusEnc *e) const;
  };
  static int WritePage(void *self, const unsigned char *data, int bytes);
  static int ClosePages(void *self);
  bool Fail(const QString &why);

  TOutFile file_;
  std::unique_ptr<OggOpusEnc, TFree> enc_;
  bool createFailed_ = false, writeFailed_ = false;
  QString error_;
};
