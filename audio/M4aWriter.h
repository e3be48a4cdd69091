#pragma once
// AAC files in MP4 (.m4a) at the chosen bit rate, gapless: the muxer's edit
// list and an iTunSMPB item both state the encoder's delay and padding, and
// the tags are MP4 items (platform/tags/Mp4Tags.h), written into the file
// before it is complete. The source goes through a stereo feed at 44100 Hz,
// which Notice() tells of.
#include <memory>

#include "audio/AudioWriter.h"
#include "platform/codec/AacEncoder.h"
#include "platform/codec/StereoFeed.h"

class TM4aWriter : public TAudioWriter {
public:
  explicit TM4aWriter(int kbps) : kbps_(kbps) {}
  // InitializingStream when FFmpeg refuses to start.
  TWriteError Open(const QString &dest, const QString &source, const TPcmFormat &format,
                   qint64 frames) override;
  qint64 BlockFrames() const override { return 10240; }
  TWriteError Write(const double *samples, qint64 frames) override; // WritingM4a
  TWriteError Finish() override;                                    // WritingM4a
  QString Notice() const override { return feed_ ? feed_->Notice() : QString(); }

private:
  TWriteError Failed(TWriteError error, const QString &why);
  TWriteError Drain(); // encodes what the feed made
  std::unique_ptr<TStereoFeed> feed_;
  int kbps_;
  QString dest_;
  TAacEncoder aac_;
  bool failed_ = false;
};
