#pragma once
// One interface for every audio file the program writes, whatever the format:
// open for the source's sample format, write blocks of its samples, finish.
// Each writer decides what its file holds: WAV and FLAC keep the source's
// rate, channels and bits (lossless stays lossless), MP3 takes a rate and
// channel count MP3 has. A format is one writer class and one row of the
// table below. No widgets: any thread may write a file, one writer per file.
#include <QString>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/codec/PcmFormat.h"
#include "platform/tags/Tags.h"
#include "settings/EncoderSettings.h"

// Why writing a file, or the job around it, failed. Each has one name, the
// one the error report shows, and one text for the command line.
enum class TWriteError {
  None,
  SourceFile,         // the source cannot be opened as a decode stream
  LengthError,        // a file listed for conversion cannot be opened
  ReadingCdTrack,     // the drive stopped delivering a track before its end
  TestAndCopy,        // the two reads of a track for test and copy differ
  InterfaceError,     // the MP3 encoder library is missing
  DestinationFile,    // the output cannot be created, or is the source
  InitializingStream, // the encoder refused to start
  EncodingError,
  WritingMp3,
  ClosingStream, // the MP3 encoder's flush failed
  FinalizingMp3,
  WritingWav,
  WritingFlac,
  FinalizingFlac,
  WritingOpus,
  WritingM4a,
  NotEnoughMemory, // an allocation of the job failed
};
// "Destination File": what the "Process Error" box says.
QString ErrorName(TWriteError e);
// "cannot create the output": what korvane-convert says.
QString ErrorText(TWriteError e);

enum class TOutputFormat { Wav, Mp3, Flac, Opus, M4a };

// What the jobs and the command line need to know of a format.
struct TOutputKind {
  TOutputFormat format;
  const char *name;           // in the job's log lines: "MP3"
  const char *ext;            // of the output file: ".mp3"
  const char *option;         // korvane-convert's --to value: "mp3"
  const char *completionLine; // logged once a file is complete
  // A cancelled file is closed as a complete one, and logged so.
  bool completesOnCancel;
};
const TOutputKind &OutputKind(TOutputFormat f);
// Every row, in the order the command line lists them.
std::span<const TOutputKind> OutputKinds();
// The row whose option is `option` (case ignored); null for none.
const TOutputKind *OutputKindByOption(const QString &option);

// The encoders' choices for a job: the MP3 ones, the FLAC level, and the
// Opus and AAC bit rates (kbit/s; chosen on the command line only), and the
// bits a lossless output has.
struct TWriteChoices {
  TMp3Choice Mp3;
  int FlacLevel = DefaultFlacLevel;
  int OpusKbps = DefaultOpusKbps;
  int AacKbps = DefaultAacKbps;
  static constexpr int DefaultOpusKbps = 128, DefaultAacKbps = 256;
  // What each takes: Opus 6 to 510 kbit/s for stereo, FFmpeg's AAC encoder
  // up to its limit for 44.1 kHz stereo.
  static constexpr int MinOpusKbps = 6, MaxOpusKbps = 510, MinAacKbps = 16, MaxAacKbps = 512;
  // 0: the source's (a float source: float in WAV, 24 bits in FLAC); 16 or
  // 24: integers of that size; 32: float (WAV only).
  int Bits = 0;
};

class TAudioWriter {
public:
  // Abandons an unfinished file as it stands (closed, not deleted).
  virtual ~TAudioWriter() = default;
  // Creates (or truncates) dest for samples of `format`, `frames` of them
  // (0: not known). DestinationFile when it cannot be created or is the file
  // `source` names: a source is never opened for writing.
  virtual TWriteError Open(const QString &dest, const QString &source, const TPcmFormat &format,
                           qint64 frames) = 0;
  // Frames a job reads and hands over per block; known once open.
  virtual qint64 BlockFrames() const = 0;
  // Appends `frames` frames of the format's channels, full scale ±1
  // (TDecoder::ReadSamples), at most BlockFrames.
  virtual TWriteError Write(const double *samples, qint64 frames) = 0;
  // Completes and closes the file for the data written so far, so a file cut
  // short by a cancel is a valid, shorter one. Called once, also after a
  // failed Write (the file then keeps what reached it).
  virtual TWriteError Finish() = 0;
  // In place of Finish, for a file whose source failed: nothing of it is to
  // remain where that can be undone (a temporary), else it is closed as it stands.
  virtual void Discard() {}
  // Why the file could not be created or written, as the system says it
  // ("No space left on device"); empty while nothing failed.
  const QString &Cause() const { return cause_; }
  // What the file holds of the source other than it was, to be told once:
  // "resampled from 96000 Hz to 48000 Hz"; empty for nothing. Known once open.
  virtual QString Notice() const { return {}; }
  // The tags and cover the file is to carry; set before Open. None by default.
  void SetTags(const TTags &tags) { tags_ = tags; }

protected:
  const TTags &Tags() const { return tags_; }
  // Keeps the first failure's reason: a later one is often only its echo.
  // Taken before the file is closed, which forgets it.
  void NoteCause(const QString &reason) {
    if (cause_.isEmpty())
      cause_ = reason;
  }

private:
  QString cause_;
  TTags tags_;
};

std::unique_ptr<TAudioWriter> MakeWriter(TOutputFormat f, const TWriteChoices &choices);

// What a lossless output of `source` holds: its rate, channels and layout,
// with `bits` as TWriteChoices::Bits says; floats only where canFloat.
TPcmFormat LosslessFormat(const TPcmFormat &source, int bits, bool canFloat);
