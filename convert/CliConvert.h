#pragma once
// korvane-convert: the batch converters from the command line, one file per
// worker thread. Implementation split by job:
//   CliConvert.cpp      options, help, output names and the plan of a run
//   CliRun.cpp          the worker pool, the terminal, interrupts and temporaries
//   CliConvertFile.cpp  one file, written as the window's converters write it
//   CliSources.cpp      the sources: arguments, the folders -r walks, --files-from
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "audio/AudioWriter.h"

class TReg;

namespace CliConvert {

struct TOptions {
  std::optional<TOutputFormat> To; // none: MP3 for a WAV source, WAV for any other
  TWriteChoices Out;
  int Jobs = 1;
  QString OutDir; // empty: beside each source; created (with parents) when missing
  QString LibraryFile; // whose records name the outputs; empty: none
  bool Force = false, Quiet = false, Help = false, Version = false;
  bool ReplayGain = false; // the outputs get ReplayGain tags once converted
  bool Recursive = false; // a folder named stands for the song files below it
  bool KeepTree = false;  // with OutDir, a file named keeps its folder below it
  QString FilesFrom;      // a list of further files ("-": standard input); empty: none
  bool NulSeparated = false; // the list's names end with NUL, not a line end
  QStringList Files;
};

// Exit statuses.
constexpr int ExitOk = 0, ExitSomeFailed = 1, ExitUsage = 2; // interrupted: 128 + the signal

// The choices a run starts from: the stored MP3 settings and FLAC level.
TWriteChoices StoredChoices(const TReg &reg);
// args without the program name. An empty result means success; otherwise it
// is the message for a usage error. defaultJobs: the number of cores.
QString ParseOptions(const QStringList &args, const TWriteChoices &stored, int defaultJobs,
                     TOptions *out);
QString HelpText(const TWriteChoices &stored, int defaultJobs);
QString VersionText();

// The output file of a source: its name with the extension replaced by the
// target's (a name without one gets it appended), in outDir or beside it.
QString OutputPath(const QString &source, TOutputFormat to, const QString &outDir);

// What a path names, asked by its exact bytes; links followed, as an open does.
enum class TPathKind { Missing, Folder, File, Other };
TPathKind PathKind(const QString &path);

// A source of the run, and the folder below the output folder its output goes
// to: its own below the folder -r walked, empty for a file named itself.
struct TSource {
  QString Path, Below; // Below: "" or ending in "/"
  QString Error;       // set: a folder -r could not read, and why
};
// The files named, each folder among them replaced by the song files below
// it (named .wav, .mp3 or .flac, any case) when recursive: files first, then
// folders, sorted by name; links followed, each folder once, the output
// folder outDir never entered below them. A folder that cannot be read is a
// source with its Error set.
std::vector<TSource> Sources(const QStringList &files, bool recursive, const QString &outDir = {});
// Appends the names a list holds, one a line (or NUL-separated), empty ones
// skipped; "-" reads standard input. The reason when it cannot be read.
QString ReadFileList(const QString &list, bool nulSeparated, QStringList *files);

// The folder --keep-tree keeps below the output folder for a file named
// itself: its folder as named ("a/b/" for a/b/x.wav), from the root for one
// named absolutely or above the current folder; "" for the current folder.
QString TreeBelow(const QString &source);

// What a run does with each file, decided before any is converted.
struct TPlanned {
  QString Source, Dest;
  TOutputFormat To = TOutputFormat::Mp3;
  QString Error;             // set: the file fails for this reason
  bool Skip = false;         // the output exists and Force is off
  // The existing output was found short of the source (a cut, a damage) and
  // is made again in its place.
  bool Redo = false;
  qint64 Length = 0;         // decoded PCM bytes, measured when the run starts
  TTags Tags;                // the output's, gathered when the run starts
  bool Made = false;         // converted in this run
};
// Reads each source's first bytes to tell its format where To is not given.
std::vector<TPlanned> Plan(const TOptions &opt);

// Converts one planned file into `temp` (created empty by the caller).
// progress(bytes) gets the PCM bytes of each block done and says whether to
// go on. False with the reason in why on failure; stopping by progress is
// also false, with why empty. notice: what the output changed of the
// source's format (TAudioWriter::Notice), where given.
using TProgress = std::function<bool(qint64 pcmBytes)>;
bool ConvertFile(const TPlanned &job, const TWriteChoices &choices, const QString &temp,
                 const TProgress &progress, QString *why, QString *notice = nullptr);
// The decoded length in PCM bytes, or -1 with the reason.
qint64 SourceLength(const QString &source, QString *why);

// The program: options (MP3 defaults from reg), --help and --version on
// standard output, usage errors on standard error, then Run. The exit status.
int Main(const QStringList &args, const TReg &reg);

// Runs the whole batch and returns the exit status. Interrupts (SIGINT,
// SIGTERM) stop the workers at their next block and remove every temporary.
int Run(const TOptions &opt);

} // namespace CliConvert
