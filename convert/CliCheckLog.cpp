#include "convert/CliCheckLog.h"

#include <QFile>
#include <cstdio>

#include "platform/base/NativePath.h"
#include "platform/base/WholeFile.h"
#include "platform/cd/LogSeal.h"

namespace CliCheckLog {
namespace {
// A rip log of 99 tracks is some tens of KiB.
constexpr qint64 kMaxLogBytes = 16 << 20;
} // namespace

bool Wanted(const QStringList &args) { return !args.isEmpty() && args[0] == "--check-log"; }

QString Verdict(const QString &file, const QByteArray &log, bool *matches) {
  const LogSeal::TCheck check = LogSeal::Check(log);
  *matches = check == LogSeal::TCheck::Matches;
  switch (check) {
  case LogSeal::TCheck::Matches:
    return file + ": OK, the log matches its checksum";
  case LogSeal::TCheck::Changed:
    return file + ": CHANGED, the log does not match its checksum";
  case LogSeal::TCheck::NoChecksum:
    break;
  }
  return file + ": no checksum line at the log's end";
}

int Main(const QStringList &args) {
  const QStringList files = args.mid(1);
  if (files.isEmpty()) {
    std::fputs("korvane-convert: --check-log takes the log files to check\n", stderr);
    return 2;
  }
  int status = 0;
  for (const QString &file : files) {
    // By the name's exact bytes, as the argument gave it: not every name is UTF-8.
    const TWholeFile read = ReadWholeFile(file, kMaxLogBytes);
    const QByteArray &log = read.bytes;
    const QString &why = read.error;
    if (!why.isEmpty()) {
      std::fprintf(stderr, "korvane-convert: %s: %s\n", NativePath(file).constData(),
                   why.toLocal8Bit().constData());
      status = 2;
      continue;
    }
    bool matches = false;
    std::puts(NativePath(Verdict(file, log, &matches)).constData()); // the name as its bytes
    if (!matches && status == 0)
      status = 1;
  }
  return status;
}

} // namespace CliCheckLog
