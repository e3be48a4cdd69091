#pragma once
// korvane-convert --replaygain [-r] [-j N] [-q] FILE|FOLDER...: measures the
// songs and writes their ReplayGain tags in place. An album is the songs of
// one folder that share an album tag; a song without one gets its track
// values only. Converting and tagging in one run is --to with --replaygain,
// which tags the outputs.
#include <QStringList>

namespace CliReplayGain {

// True when args ask for tagging in place: --replaygain without --to.
bool Wanted(const QStringList &args);
// args without the program name. Prints a line a song to standard output
// (errors to standard error). Exit status: 0 every song tagged, 1 some
// failed, 2 a usage error.
int Main(const QStringList &args);
// Tags the given files (outputs of a conversion) the same way; the number
// that failed, each said on standard error.
int TagFiles(const QStringList &files, bool quiet);

} // namespace CliReplayGain
