#pragma once
// AAC files in MP4 (.m4a) at the chosen bit rate, gapless: the muxer's edit
// list and an iTunSMPB item both state the encoder's delay and padding, and
// the tags are MP4 items (platform/tags/Mp4Tags.h), written into the file
// before it is complete.
#include "audio/AudioWriter.h"
#include "platform/codec/AacEncoder.h"

class TM4aWriter : public TAudioWriter {
public:
  explicit TM4aWriter(int kbps) : kbps_(kbps) {}
  // InitializingStream when FFmpeg refuses to start.
  TWriteError Open(const QString &dest, const QString &source) override;
  qint64 BlockBytes() const override { return 40960; }
  TWriteError Write(const int16_t *pcm, qint64 bytes) override; // WritingM4a
  TWriteError Finish() override;                              // WritingM4a

private:
  TWriteError Failed(TWriteError error, const QString &why);
  int kbps_;
  QString dest_;
  TAacEncoder aac_;
  bool failed_ = false;
};
