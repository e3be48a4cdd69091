// korvane-convert: the converters from the command line.
#include <QCoreApplication>

#include "convert/CliConvert.h"
#include "settings/Regdata.h"

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // The window's settings: its name picks the settings file.
  QCoreApplication::setApplicationName("Korvane");
  TReg reg;
  return CliConvert::Main(QCoreApplication::arguments().mid(1), reg);
}
