// korvane-convert: the converters from the command line.
#include <QCoreApplication>

#include "convert/CliCheckLog.h"
#include "convert/CliConvert.h"
#include "convert/CliReplayGain.h"
#include "platform/base/NativePath.h"
#include "settings/Regdata.h"

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // The window's settings: its name picks the settings file.
  QCoreApplication::setApplicationName("Korvane");
  // Not QCoreApplication::arguments(): a file name that is no UTF-8 would not survive it.
  const QStringList args = NativeArguments().mid(1);
  if (CliCheckLog::Wanted(args))
    return CliCheckLog::Main(args);
  if (CliReplayGain::Wanted(args))
    return CliReplayGain::Main(args);
  TReg reg;
  return CliConvert::Main(args, reg);
}
