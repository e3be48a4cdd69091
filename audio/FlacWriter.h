#pragma once
// FLAC files at the chosen compression level, at the source's rate, channels
// and bits (a float source as 24-bit integers unless the bits are chosen):
// lossless, so decoding gives back exactly the samples the job delivered.
#include <vector>

#include "audio/AudioWriter.h"
#include "platform/codec/FlacEncoder.h"

class TFlacWriter : public TAudioWriter {
public:
  // bits: as TWriteChoices::Bits.
  explicit TFlacWriter(int level, int bits = 0) : level_(level), bits_(bits) {}
  // InitializingStream when libFLAC refuses to start, WritingFlac when its
  // header cannot be written (the created file stays either way).
  TWriteError Open(const QString &dest, const QString &source, const TPcmFormat &format,
                   qint64 frames) override;
  qint64 BlockFrames() const override { return 10240; }
  TWriteError Write(const double *samples, qint64 frames) override; // WritingFlac
  TWriteError Finish() override;                                    // FinalizingFlac

private:
  TWriteError Failed(TWriteError error);
  int level_, bits_;
  TPcmFormat format_;
  TFlacEncoder flac_;
  std::vector<int32_t> ints_;
  bool failed_ = false;
};
