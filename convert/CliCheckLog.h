#pragma once
// korvane-convert --check-log FILE...: says of each rip log whether it still
// matches the checksum line it was written with.
#include <QString>
#include <QStringList>

namespace CliCheckLog {

// True when args ask for the check (their first is --check-log).
bool Wanted(const QStringList &args);
// args without the program name; prints a line a file to stdout (errors to
// stderr). Exit status: 0 every log matches, 1 some log was changed or has no
// checksum line, 2 a file could not be read or none was named.
int Main(const QStringList &args);
// The line printed for a log's bytes.
QString Verdict(const QString &file, const QByteArray &log, bool *matches);

} // namespace CliCheckLog
