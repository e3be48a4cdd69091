#pragma once
// Samples of any format made into what the lossy encoders take: 16-bit
// interleaved stereo at the encoder's rate (MP3: one of its own, Mp3Rate).
// More than two channels are mixed down to stereo (centre and surrounds at
// -3 dB, the LFE left out, each side scaled so that it cannot clip); a mono
// source is doubled, and another rate resampled with libsoxr. One feed per
// file, one thread at a time.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codec/PcmFormat.h"

struct soxr;

class TStereoFeed {
public:
  TStereoFeed(const TPcmFormat &source, int rate);
  ~TStereoFeed();
  TStereoFeed(const TStereoFeed &) = delete;
  TStereoFeed &operator=(const TStereoFeed &) = delete;

  // The MPEG-1 layer III rate for a source rate (the one the offered bit
  // rates exist at): the same, or 44100 or 48000 Hz of its family.
  static int Mp3Rate(int sourceRate);
  int Rate() const { return rate_; }
  // What the feed changes, for the user to be told once: "resampled from
  // 96000 Hz to 48000 Hz, 6 channels mixed down to stereo"; empty for nothing.
  QString Notice() const;

  // Appends `frames` source frames (full scale ±1) to Out(), as 16-bit stereo.
  // False when the resampler fails.
  bool Push(const double *samples, qint64 frames);
  // Appends what the resampler still holds, at the end of the source.
  bool Flush();
  // The stereo samples made so far; the caller takes them away.
  std::vector<int16_t> &Out() { return out_; }

private:
  struct SoxrDeleter {
    void operator()(soxr *s) const;
  };
  bool Resample(const double *stereo, qint64 frames);
  TPcmFormat source_;
  int rate_;
  std::vector<double> left_, right_; // mix weights of each source channel
  std::vector<double> stereo_;
  std::unique_ptr<soxr, SoxrDeleter> soxr_; // null at the source's own rate
  std::vector<int16_t> out_;
};
