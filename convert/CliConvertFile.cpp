// korvane-convert: one file, through the write job the window's converters
// run, so an output has the same bytes as theirs for the same source and
// choices.
#include "audio/Sndtools.h"
#include "audio/WriteJob.h"
#include "convert/CliConvert.h"
#include "platform/base/NativePath.h"
#include "platform/tags/SongTags.h"

using namespace AudioLib;

namespace CliConvert {
namespace {

QString OpenFailure(const QString &source) {
  switch (LastError()) {
  case ErrFileOpen:
    return "cannot be read";
  case ErrFileForm: {
    // The reader of the import says why, as its list of unreadable files does.
    const SongTags::TError e = SongTags::ReadFile(NativePath(source)).Error;
    return e == SongTags::TError::None ? QStringLiteral("damaged: its audio does not decode")
                                       : SongTags::ErrorText(e);
  }
  default:
    return QString("cannot be decoded (error %1)").arg(LastError());
  }
}

} // namespace

qint64 SourceLength(const QString &source, QString *why) {
  const TStreamOwner s{StreamCreateFile(source, FlagDecode)};
  if (!s.h) {
    *why = OpenFailure(source);
    return -1;
  }
  return qMax<qint64>(0, ChannelLengthBytes(s.h));
}

bool ConvertFile(const TPlanned &job, const TWriteChoices &choices, const QString &temp,
                 const TProgress &progress, QString *why, QString *notice) {
  const TStreamOwner s{StreamCreateFile(job.Source, FlagDecode | FlagNative)};
  if (!s.h) {
    *why = OpenFailure(job.Source);
    return false;
  }
  const std::unique_ptr<TAudioWriter> writer = MakeWriter(job.To, choices);
  writer->SetTags(job.Tags);
  const TCopyOutcome out = WriteStream(s.h, *writer, temp, job.Source, progress);
  if (notice)
    *notice = out.notice;
  if (out.result == TCopyResult::Stopped)
    return false;
  const TWriteError error = out.error;
  // A failure of the output file comes with the system's reason (a full disk).
  if (error != TWriteError::None)
    *why = writer->Cause().isEmpty() ? ErrorText(error)
                                     : QString("%1: %2").arg(ErrorText(error), writer->Cause());
  return error == TWriteError::None;
}

} // namespace CliConvert
