#pragma once
// A private data home for the desktop entries a test writes, and the desktop's
// own tools run on them.
#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Points XDG_DATA_HOME at a temporary folder for the fixture's life, so no
// test writes the user's applications folder.
class TDataHome {
public:
  TDataHome() : old_(qgetenv("XDG_DATA_HOME")), had_(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
  }
  ~TDataHome() {
    if (had_)
      qputenv("XDG_DATA_HOME", old_);
    else
      qunsetenv("XDG_DATA_HOME");
  }
  QString Path(const QString &rel) const { return dir.path() + "/" + rel; }
  QTemporaryDir dir;

private:
  QByteArray old_;
  bool had_;
};

struct TToolRun {
  int rc = -1;
  QString output; // stdout and stderr together
};

// Runs a desktop tool to its end; a tool that is missing fails the test (it
// is one of the packages the build installs).
inline TToolRun RunTool(const QString &tool, const QStringList &args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(tool, args);
  if (!p.waitForStarted(5000)) {
    ADD_FAILURE() << tool.toStdString() << " did not start: is it installed?";
    return {};
  }
  p.waitForFinished(30000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAll())};
}

// desktop-file-validate's verdict: empty when the entry passes without a remark.
inline QString ValidateEntry(const QString &file) {
  TToolRun r = RunTool("desktop-file-validate", {file});
  return r.rc == 0 ? r.output.trimmed() : "rc " + QString::number(r.rc) + ": " + r.output;
}
