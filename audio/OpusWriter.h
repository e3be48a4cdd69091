#pragma once
// Ogg Opus files at the chosen bit rate, with the tags as Vorbis comments.
#include "audio/AudioWriter.h"
#include "platform/codec/OpusEncoder.h"

class TOpusWriter : public TAudioWriter {
public:
  explicit TOpusWriter(int kbps) : kbps_(kbps) {}
  // InitializingStream when libopusenc refuses to start.
  TWriteError Open(const QString &dest, const QString &source) override;
  qint64 BlockBytes() const override { return 40960; }
  TWriteError Write(const int16_t *pcm, qint64 bytes) override; // WritingOpus
  TWriteError Finish() override;                              // WritingOpus

private:
  TWriteError Failed(TWriteError error);
  int kbps_;
  TOpusEncoder opus_;
  bool failed_ = false;
};
