#pragma once
// Ogg Opus files at the chosen bit rate, with the tags as Vorbis comments.
// The source goes through a stereo feed at 44100 Hz (libopusenc takes it to
// Opus' own 48 kHz), which Notice() tells of.
#include <memory>

#include "audio/AudioWriter.h"
#include "platform/codec/OpusEncoder.h"
#include "platform/codec/StereoFeed.h"

class TOpusWriter : public TAudioWriter {
public:
  explicit TOpusWriter(int kbps) : kbps_(kbps) {}
  // InitializingStream when libopusenc refuses to start.
  TWriteError Open(const QString &dest, const QString &source, const TPcmFormat &format,
                   qint64 frames) override;
  qint64 BlockFrames() const override { return 10240; }
  TWriteError Write(const double *samples, qint64 frames) override; // WritingOpus
  TWriteError Finish() override;                                    // WritingOpus
  QString Notice() const override { return feed_ ? feed_->Notice() : QString(); }

private:
  TWriteError Failed(TWriteError error);
  // Encodes what the feed made.
  TWriteError Drain();
  int kbps_;
  TOpusEncoder opus_;
  std::unique_ptr<TStereoFeed> feed_;
  bool failed_ = false;
};
