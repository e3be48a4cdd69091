#pragma once
// A private X server (Xvfb: no window manager, no compositor) for the tests
// and benchmarks that need a real display. Qt alone, so the benchmarks take it
// without the test framework.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <memory>

class TXServer {
public:
  TXServer();
  ~TXServer();
  QString Display() const { return display_; }
  // The server's process id, for reading its CPU time; 0 when not running.
  qint64 ProcessId() const { return server_->processId(); }
  // The system environment, pointed at this server through the xcb platform.
  QProcessEnvironment Env() const;

private:
  std::unique_ptr<QProcess> server_;
  QString display_;
};
