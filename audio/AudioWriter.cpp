#include "audio/AudioWriter.h"

#include "audio/FlacWriter.h"
#include "audio/M4aWriter.h"
#include "audio/Mp3Writer.h"
#include "audio/OpusWriter.h"
#include "audio/WavWriter.h"

namespace {
struct TErrorRow {
  TWriteError error;
  const char *name, *text;
};
const TErrorRow kErrors[] = {
    {TWriteError::None, "", ""},
    {TWriteError::SourceFile, "Source File", "cannot be read or decoded"},
    {TWriteError::LengthError, "MP3 Length Error", "cannot be read or decoded"},
    {TWriteError::ReadingCdTrack, "Reading CD Track", "the drive stopped delivering the track"},
    {TWriteError::TestAndCopy, "Test and Copy", "the two reads of the track differ"},
    {TWriteError::InterfaceError, "Interface Error", "no MP3 encoder"},
    {TWriteError::DestinationFile, "Destination File", "cannot create the output"},
    {TWriteError::InitializingStream, "Initializing Stream",
     "the encoder failed (Initializing Stream)"},
    {TWriteError::EncodingError, "Encoding Error", "the encoder failed (Encoding Error)"},
    {TWriteError::WritingMp3, "Writing MP3", "writing the output failed"},
    {TWriteError::ClosingStream, "Closing Stream", "the encoder failed (Closing Stream)"},
    {TWriteError::FinalizingMp3, "Finalizing MP3", "writing the output failed"},
    {TWriteError::WritingWav, "Writing WAV", "writing the output failed"},
    {TWriteError::WritingFlac, "Writing FLAC", "writing the output failed"},
    {TWriteError::FinalizingFlac, "Finalizing FLAC", "writing the output failed"},
    {TWriteError::WritingOpus, "Writing Opus", "writing the output failed"},
    {TWriteError::WritingM4a, "Writing M4A", "writing the output failed"},
    {TWriteError::NotEnoughMemory, "Not Enough Memory", "not enough memory"},
};

const TErrorRow &Row(TWriteError e) {
  for (const TErrorRow &r : kErrors)
    if (r.error == e)
      return r;
  return kErrors[0];
}

const TOutputKind kKinds[] = {
    {TOutputFormat::Mp3, "MP3", ".mp3", "mp3", "*** Completed ***", true},
    {TOutputFormat::Wav, "WAV", ".wav", "wav", "***Completed***", false},
    {TOutputFormat::Flac, "FLAC", ".flac", "flac", "***Completed***", false},
    {TOutputFormat::Opus, "Opus", ".opus", "opus", "***Completed***", false},
    {TOutputFormat::M4a, "M4A", ".m4a", "m4a", "***Completed***", false},
};
} // namespace

QString ErrorName(TWriteError e) { return Row(e).name; }
QString ErrorText(TWriteError e) { return Row(e).text; }

const TOutputKind &OutputKind(TOutputFormat f) {
  for (const TOutputKind &k : kKinds)
    if (k.format == f)
      return k;
  return kKinds[0];
}

std::span<const TOutputKind> OutputKinds() { return kKinds; }

const TOutputKind *OutputKindByOption(const QString &option) {
  for (const TOutputKind &k : kKinds)
    if (option.compare(k.option, Qt::CaseInsensitive) == 0)
      return &k;
  return nullptr;
}

std::unique_ptr<TAudioWriter> MakeWriter(TOutputFormat f, const TWriteChoices &choices) {
  switch (f) {
  case TOutputFormat::Mp3:
    return std::make_unique<TMp3Writer>(choices.Mp3);
  case TOutputFormat::Flac:
    return std::make_unique<TFlacWriter>(choices.FlacLevel, choices.Bits);
  case TOutputFormat::Opus:
    return std::make_unique<TOpusWriter>(choices.OpusKbps);
  case TOutputFormat::M4a:
    return std::make_unique<TM4aWriter>(choices.AacKbps);
  case TOutputFormat::Wav:
  default:
    return std::make_unique<TWavWriter>(choices.Bits);
  }
}

TPcmFormat LosslessFormat(const TPcmFormat &source, int bits, bool canFloat) {
  TPcmFormat out = source;
  if (bits == 0 && source.Float && !canFloat)
    bits = 24;
  if (bits != 0) {
    out.Float = bits == 32 && canFloat;
    out.Bits = bits;
  }
  return out;
}
