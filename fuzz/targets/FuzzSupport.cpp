#include "fuzz/targets/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "fuzz/targets/FuzzTargets.h"

void (*FuzzFail)(const std::string &what) = [](const std::string &what) {
  std::fprintf(stderr, "fuzz property failed: %s\n", what.c_str());
  std::abort();
};

QString FuzzScratchDir() {
  // Millions of small files are written: a RAM disk spares the real one.
  static QTemporaryDir dir(QDir("/dev/shm").exists() && QFileInfo("/dev/shm").isWritable()
                               ? "/dev/shm/korvane-fuzz-XXXXXX"
                               : QDir::tempPath() + "/korvane-fuzz-XXXXXX");
  if (!dir.isValid())
    throw std::runtime_error("no scratch folder for the fuzz targets");
  return dir.path();
}

QString FuzzScratchFile(const QString &name, const QByteArray &bytes) {
  const QString path = FuzzScratchDir() + "/" + name;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write the fuzz input " + path.toStdString());
  return path;
}
