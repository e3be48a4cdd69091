#include "convert/CliCheckLog.h"

#include <QFile>
#include <cstdio>

#include "platform/LogSeal.h"

namespace CliCheckLog {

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
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "korvane-convert: %s: %s\n", file.toLocal8Bit().constData(),
                   f.errorString().toLocal8Bit().constData());
      status = 2;
      continue;
    }
    bool matches = false;
    std::puts(Verdict(file, f.readAll(), &matches).toLocal8Bit().constData());
    if (!matches && status == 0)
      status = 1;
  }
  return status;
}

} // namespace CliCheckLog
