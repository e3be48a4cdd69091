#include "audio/SafeOutput.h"

#include "platform/base/FileExists.h"

TWriteError TSafeOutput::Failed(TWriteError e) {
  NoteCause(format_->Cause());
  file_.Discard();
  return e;
}

TWriteError TSafeOutput::Open(const QString &dest, const QString &source, const TPcmFormat &format,
                              qint64 frames) {
  // The format's writer sees only the temporary, so this test is here.
  if (!source.isEmpty() && SameFile(dest, source))
    return TWriteError::DestinationFile;
  QString why;
  if (!file_.Create(dest, &why)) {
    NoteCause(why);
    return TWriteError::DestinationFile;
  }
  const TWriteError e = format_->Open(file_.TempPath(), QString(), format, frames);
  return e == TWriteError::None ? e : Failed(e);
}

TWriteError TSafeOutput::Write(const double *samples, qint64 frames) {
  const TWriteError e = format_->Write(samples, frames);
  return e == TWriteError::None ? e : Failed(e);
}

TWriteError TSafeOutput::Finish() {
  if (const TWriteError e = format_->Finish(); e != TWriteError::None)
    return Failed(e);
  QString why;
  if (file_.Commit(how_, &why))
    return TWriteError::None;
  NoteCause(why);
  return TWriteError::DestinationFile;
}
