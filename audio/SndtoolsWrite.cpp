// The write job: a file or a CD track written in any format under the
// progress display.
#include "audio/Sndtools.h"
#include "audio/Progress.h"
#include "audio/SafeOutput.h"
#include "audio/WriteJob.h"
#include "platform/cd/CdAudio.h"
#include "library/LibraryTags.h"
#include "library/Playlist.h"
#include "platform/codec/BladeEnc.h"

using namespace AudioLib;

void TTools::LoadEncoder() { EncoderMissing = !BladeEnc::Load(); }

QString TTools::JobHeader(TJobSource from, const QString &sourceName, TOutputFormat to) {
  const QString target = OutputKind(to).name;
  return from == TJobSource::CdTrack ? "-- Importing CD Track to " + target + " --"
                                     : "-- Converting " + sourceName + " file to " + target + " --";
}

TTags TTools::JobTags(const aWriteJob &job) {
  if (ListMgr)
    ListMgr->FinishOpen();
  return OutputTags(job.Source, job.From == TJobSource::CdTrack, ListMgr ? &ListMgr->ListIni : nullptr);
}

void TTools::JobFailed(TWriteError error, const QString &cause) {
  // The box names the step; the log line says what the system said.
  if (!cause.isEmpty() && frmProgress)
    frmProgress->AddLine(cause);
  if (ripTrack_ <= 0) {
    ReportError(ErrorName(error));
    return;
  }
  ReportError(QString("Track %1: ").arg(ripTrack_, 2, 10, QChar('0')) + ErrorName(error) +
              (cause.isEmpty() ? QString() : ": " + cause));
}

bool TTools::WriteJob(const aWriteJob &job) {
  Stop(); // ends any preview
  const bool cd = job.From == TJobSource::CdTrack;
  ripTrack_ = cd ? CdAudio::TrackNumber(job.Source) : 0;
  if (cd && !TestRead(job))
    return false;
  const TStreamOwner stream{cd ? OpenCdTrack(job) : StreamCreateFile(job.Source, FlagDecode | FlagNative)};
  if (BeginJob(job.Header, stream.h, job.Source, job.Dest) < 0)
    return false;
  const TOutputKind &kind = OutputKind(job.To);
  std::unique_ptr<TAudioWriter> format = MakeWriter(job.To, job.Choices);
  format->SetTags(job.Tags ? *job.Tags : JobTags(job)); // the file's own writer: the verifying one only sees samples
  // Not forced to disk: a batch or a rip would wait for the disk at every
  // file, and the name still never shows half a file.
  std::unique_ptr<TAudioWriter> writer =
      std::make_unique<TSafeOutput>(std::move(format), TSafeWrite{.sync = false});
  const TAudioWriter &file = *writer; // the one that knows why a file failed
  if (cd)
    writer = VerifyingWriter(std::move(writer), job);
  bool noticed = false;
  const TCopyOutcome out = WriteStream(stream.h, *writer, job.Dest, job.Source, [&](qint64 delivered) {
    if (!std::exchange(noticed, true) && !writer->Notice().isEmpty())
      frmProgress->AddLine(" " + writer->Notice());
    JobsDone += delivered;
    BlockDone(ChannelPositionBytes(stream.h), JobsDone);
    return !Cancelled;
  });
  switch (out.result) {
  case TCopyResult::Failed:
    JobFailed(out.error, file.Cause());
    return false;
  case TCopyResult::Stopped:
    if (kind.completesOnCancel)
      EndJob(kind.completionLine, JobsDone);
    return false;
  case TCopyResult::Completed:
    break;
  }
  if (cd && (!TrackReadDone(stream.h) || !TrackChecked()))
    return false;
  EndJob(kind.completionLine, JobsDone);
  return true;
}
