#pragma once
// A writer whose file takes its name only once finished: the format's own
// writer writes a temporary beside the name (platform/base/SafeFile.h), so
// whatever sits at the name is never opened, and a failed file leaves
// nothing under it. A file finished early (a cancel) is complete and takes
// the name as well.
#include <memory>

#include "audio/AudioWriter.h"
#include "platform/base/SafeFile.h"

class TSafeOutput : public TAudioWriter {
public:
  TSafeOutput(std::unique_ptr<TAudioWriter> format, const TSafeWrite &how)
      : format_(std::move(format)), how_(how) {}
  // DestinationFile, with the reason, when dest is the source, or names a
  // FIFO, a device or a folder, or its folder takes no new file.
  TWriteError Open(const QString &dest, const QString &source, const TPcmFormat &format,
                   qint64 frames) override;
  qint64 BlockFrames() const override { return format_->BlockFrames(); }
  TWriteError Write(const double *samples, qint64 frames) override;
  QString Notice() const override { return format_->Notice(); }
  // The format's error when it could not finish the file, DestinationFile
  // when the file could not take its name; the temporary is gone after both.
  TWriteError Finish() override;
  void Discard() override { file_.Discard(); }

private:
  TWriteError Failed(TWriteError e);
  std::unique_ptr<TAudioWriter> format_;
  TSafeWrite how_;
  TSafeFile file_;
};
