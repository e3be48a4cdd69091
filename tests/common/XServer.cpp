#include "XServer.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

TXServer::TXServer() : server_(std::make_unique<QProcess>()) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty())
    return;
  // Xvfb picks a free display and tells its number on stdout; -wr paints the desktop white.
  server_->start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-wr", "-nolisten", "tcp"});
  if (!server_->waitForStarted(3000))
    return;
  const QDeadlineTimer deadline(10000);
  while (!server_->canReadLine() && !deadline.hasExpired() &&
         server_->state() == QProcess::Running)
    server_->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
  if (server_->canReadLine())
    display_ = ":" + QString::fromUtf8(server_->readLine()).trimmed();
}

TXServer::~TXServer() {
  if (server_->state() == QProcess::NotRunning)
    return;
  server_->terminate(); // lets it remove its lock file
  if (!server_->waitForFinished(3000))
    server_->kill();
  server_->waitForFinished(3000);
}

QProcessEnvironment TXServer::Env() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display_);
  env.insert("QT_QPA_PLATFORM", "xcb");
  return env;
}
