// korvane-convert: one file, through the writers the window's converters use,
// so an output has the same bytes as theirs for the same source and choices.
#include <vector>

#include "audio/Mp3Writer.h"
#include "audio/Sndtools.h"
#include "audio/WavWriter.h"
#include "convert/CliConvert.h"

using namespace AudioLib;

namespace CliConvert {
namespace {

QString OpenFailure() {
  switch (LastError()) {
  case ErrFileOpen:
    return "cannot be read";
  case ErrFileForm:
    return "not an MP3 or WAV file, or damaged";
  default:
    return QString("cannot be decoded (error %1)").arg(LastError());
  }
}

// A failure of the output file, with the system's reason (a full disk).
QString OutputFailure(const char *what, const QString &cause) {
  return cause.isEmpty() ? QString(what) : QString("%1: %2").arg(what, cause);
}

// The writers' failure names, as a command line says them.
QString Mp3Failure(const QString &name, const QString &cause) {
  if (name == "Destination File")
    return OutputFailure("cannot create the output", cause);
  if (name == "Writing MP3" || name == "Finalizing MP3")
    return OutputFailure("writing the output failed", cause);
  return "the encoder failed (" + name + ")";
}

bool ToWav(Handle stream, const QString &temp, const TProgress &progress, QString *why) {
  TWavWriter wav;
  if (!wav.Create(temp)) {
    *why = OutputFailure("cannot create the output", wav.ErrorText());
    return false;
  }
  const TCopyResult result = CopyStreamToWav(stream, wav, progress);
  if (!wav.Finish() || result == TCopyResult::WriteFailed) {
    *why = OutputFailure("writing the output failed", wav.ErrorText());
    return false;
  }
  return result == TCopyResult::Completed;
}

// The engine's MP3 job without its display: a chunk of the encoder's size at a
// time, only what was read encoded.
bool ToMp3(Handle stream, const QString &temp, const TMp3Choice &c, const TProgress &progress,
           QString *why) {
  TMp3Writer mp3;
  QString failure = mp3.Open(temp, c.BitRate, c.Crc, c.Original, c.Private);
  std::vector<int16_t> pcm(size_t(qMax(0, mp3.ChunkSamples())));
  while (failure.isEmpty() && ChannelState(stream) != StateStopped) {
    const qint64 n = qMax<qint64>(0, ChannelReadData(stream, pcm.data(), qint64(pcm.size()) * 2));
    qint64 written = 0;
    failure = mp3.Encode(pcm.data(), int(n / 2), &written);
    if (failure.isEmpty() && !progress(n))
      return false; // the writer closes stream and file
  }
  if (failure.isEmpty())
    failure = mp3.Close();
  if (!failure.isEmpty())
    *why = Mp3Failure(failure, mp3.ErrorText());
  return failure.isEmpty();
}

} // namespace

qint64 SourceLength(const QString &source, QString *why) {
  const TStreamOwner s{StreamCreateFile(source, FlagDecode)};
  if (!s.h) {
    *why = OpenFailure();
    return -1;
  }
  return qMax<qint64>(0, ChannelLengthBytes(s.h));
}

bool ConvertFile(const TPlanned &job, const TMp3Choice &mp3, const QString &temp,
                 const TProgress &progress, QString *why) {
  const TStreamOwner s{StreamCreateFile(job.Source, FlagDecode)};
  if (!s.h) {
    *why = OpenFailure();
    return false;
  }
  return job.To == TTarget::Wav ? ToWav(s.h, temp, progress, why)
                                : ToMp3(s.h, temp, mp3, progress, why);
}

} // namespace CliConvert
