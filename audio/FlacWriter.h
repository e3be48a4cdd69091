#pragma once
// FLAC files at the chosen compression level: lossless, so decoding gives back
// exactly the samples the job delivered.
#include "audio/AudioWriter.h"
#include "platform/codec/FlacEncoder.h"

class TFlacWriter : public TAudioWriter {
public:
  explicit TFlacWriter(int level) : level_(level) {}
  // InitializingStream when libFLAC refuses to start, WritingFlac when its
  // header cannot be written (the created file stays either way).
  TWriteError Open(const QString &dest, const QString &source) override;
  qint64 BlockBytes() const override { return 40960; }
  TWriteError Write(const int16_t *pcm, qint64 bytes) override; // WritingFlac
  TWriteError Finish() override;                              // FinalizingFlac

private:
  TWriteError Failed(TWriteError error);
  int level_;
  TFlacEncoder flac_;
  bool failed_ = false;
};
