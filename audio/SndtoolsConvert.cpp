// File conversion: batches of MP3 files to WAV and of WAV files to MP3, each
// output beside its source.
#include "audio/Sndtools.h"

using namespace AudioLib;

namespace {
const char *const kFileCaption = "File Conversion Progress";
} // namespace

qint64 TTools::GetFileLength(const QString &fileName) {
  const TStreamOwner stream{StreamCreateFile(fileName, FlagDecode)};
  if (!stream.h) {
    ReportError(TWriteError::LengthError);
    return 0;
  }
  return qMax<qint64>(0, ChannelLengthBytes(stream.h));
}

void TTools::AddFileJob(const QString &source, const QString &dest, qint64 length,
                        const QString &sourceName, TOutputFormat to,
                        const TWriteChoices &choices) {
  AddJob({source, dest, length, TJobSource::File, to, choices,
          JobHeader(TJobSource::File, sourceName, to)});
}

void TTools::RunFileJobs() { RunJobs(kFileCaption); }

bool TTools::ConvertFile(const QString &source, const QString &dest, const QString &sourceName,
                         TOutputFormat to, const TWriteChoices &choices) {
  return WriteJob({source, dest, 0, TJobSource::File, to, choices,
                   JobHeader(TJobSource::File, sourceName, to)});
}
