#pragma once
// FLAC files through libFLAC's stream encoder, at any rate, 1 to 8 channels
// and 8 to 24 bits: create the file, encode block by block, finish (which
// writes the stream's length, MD5 signature and seek table back into its
// header). Lossless at every level: decoding gives back exactly the samples
// given. The header holds, as the flac tool writes them, a seek point every
// 10 seconds (where the length is known) and 8 KiB of padding, so a tagger
// can grow the tags in place.
//
// One encoder per file, used by one thread at a time; any number may run at
// once. Every failure is a plain false with the reason kept in Error(); the
// file is closed by Finish or the destructor, never deleted.
//
// The MD5 signature of 16-bit stereo samples (a CD's) is taken on a thread of
// the encoder's own while libFLAC encodes the same block: it is a fifth of
// the work, and libFLAC would do it in line; libFLAC takes it for the rest.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>

#include "platform/codec/PcmFormat.h"

class TFlacEncoder {
public:
  // Vorbis comments, e.g. {"TITLE", "Intro"}, written in the order given.
  using TComments = std::vector<std::pair<std::string, std::string>>;
  // The front cover's PICTURE block.
  struct TPicture {
    std::string Mime, Description;
    QByteArray Data;
  };
  static constexpr int kSeekPointSeconds = 10, kPaddingBytes = 8192;

  TFlacEncoder();
  ~TFlacEncoder();
  TFlacEncoder(const TFlacEncoder &) = delete;
  TFlacEncoder &operator=(const TFlacEncoder &) = delete;

  // Creates (or truncates) path and writes the stream's header for samples
  // of `format` (integer; a channel mask other than the usual one goes into
  // the comments as WAVEFORMATEXTENSIBLE_CHANNEL_MASK, as flac keeps it).
  // frames: how many are coming, 0 when not known (no seek table then).
  // level: 0 fastest .. 8 smallest. False when the file cannot be created
  // (CreateFailed), the header cannot be written (WriteFailed) or libFLAC
  // refuses the settings.
  bool Open(const std::string &path, const TPcmFormat &format, qint64 frames, int level,
            const TComments &comments = {}, const TPicture *cover = nullptr);
  bool CreateFailed() const { return createFailed_; }
  // A write to the file failed (a full disk), in any call.
  bool WriteFailed() const { return writeFailed_; }
  // Interleaved samples of the format's channels, each within its bits
  // (right-justified: a 16-bit sample is -32768..32767). False when the data
  // cannot be written.
  bool Write(const int32_t *samples, size_t frames);
  // Flushes the last frames, rewrites the header and closes. False when that
  // did not reach the file.
  bool Finish();
  // What failed, as the system or libFLAC says it; empty while nothing did.
  const std::string &Error() const { return error_; }

private:
  struct TLibFlac; // libFLAC's encoder and metadata, freed in that order
  void Fail(const std::string &why);
  void CloseFile();
  bool WriteAll(const unsigned char *data, size_t bytes);
  struct THash; // the signature's thread

  std::unique_ptr<TLibFlac> flac_;
  std::unique_ptr<THash> hash_;
  std::vector<int16_t> narrow_; // 16-bit stereo samples for the signature's thread
  int fd_ = -1;
  bool open_ = false, createFailed_ = false, writeFailed_ = false;
  std::string error_;
};
