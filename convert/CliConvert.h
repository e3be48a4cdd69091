#pragma once
// korvane-convert: the batch converters from the command line, one file per
// worker thread. Implementation split by job:
//   CliConvert.cpp      options, help, output names and the plan of a run
//   CliRun.cpp          the worker pool, the terminal, interrupts and temporaries
//   CliConvertFile.cpp  one file, written as the window's converters write it
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

class TReg;

namespace CliConvert {

enum class TTarget { Auto, Mp3, Wav }; // Auto: the other format of each file

struct TMp3Choice {
  int BitRate = 256; // kbit/s
  bool Crc = false, Original = false, Private = false;
};

struct TOptions {
  TTarget To = TTarget::Auto;
  TMp3Choice Mp3;
  int Jobs = 1;
  QString OutDir; // empty: beside each source
  bool Force = false, Quiet = false, Help = false, Version = false;
  QStringList Files;
};

// Exit statuses.
constexpr int ExitOk = 0, ExitSomeFailed = 1, ExitUsage = 2; // interrupted: 128 + the signal

// The MP3 choices a run starts from: the stored MP3 settings, read as the
// WAV-to-MP3 dialog reads them (a bit rate outside its list gives 256).
TMp3Choice StoredMp3Choice(const TReg &reg);
// args without the program name. An empty result means success; otherwise it
// is the message for a usage error. defaultJobs: the number of cores.
QString ParseOptions(const QStringList &args, const TMp3Choice &stored, int defaultJobs,
                     TOptions *out);
QString HelpText(const TMp3Choice &stored, int defaultJobs);
QString VersionText();

// The output file of a source: its name with the extension replaced by the
// target's (a name without one gets it appended), in outDir or beside it.
QString OutputPath(const QString &source, TTarget to, const QString &outDir);

// What a run does with each file, decided before any is converted.
struct TPlanned {
  QString Source, Dest;
  TTarget To = TTarget::Mp3; // never Auto
  QString Error;             // set: the file fails for this reason
  bool Skip = false;         // the output exists and Force is off
  qint64 Length = 0;         // decoded PCM bytes, measured when the run starts
};
// Reads each source's first bytes to tell MP3 from WAV where To is Auto.
std::vector<TPlanned> Plan(const TOptions &opt);

// Converts one planned file into `temp` (created empty by the caller).
// progress(bytes) gets the PCM bytes of each block done and says whether to
// go on. False with the reason in why on failure; stopping by progress is
// also false, with why empty.
using TProgress = std::function<bool(qint64 pcmBytes)>;
bool ConvertFile(const TPlanned &job, const TMp3Choice &mp3, const QString &temp,
                 const TProgress &progress, QString *why);
// The decoded length in PCM bytes, or -1 with the reason.
qint64 SourceLength(const QString &source, QString *why);

// The program: options (MP3 defaults from reg), --help and --version on
// standard output, usage errors on standard error, then Run. The exit status.
int Main(const QStringList &args, const TReg &reg);

// Runs the whole batch and returns the exit status. Interrupts (SIGINT,
// SIGTERM) stop the workers at their next block and remove every temporary.
int Run(const TOptions &opt);

} // namespace CliConvert
