#pragma once
// One HTTP GET, waited for. Called on the user-interface thread: it runs a
// local event loop for at most `timeoutMs`, so timers, repaints and clicks go
// on meanwhile (and a server in the same thread, as the tests have, answers).
// The caller keeps the rest of the interface out of the wait, with a modal
// window, and may end it early.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

struct THttpResult {
  enum Status { Ok, NotFound, Failed, TimedOut, TooLarge, Stopped };
  Status status = Failed;
  QByteArray body;   // Ok only
  QString error;     // Failed: what the network layer or server said
};

// maxBytes caps the body taken in: anything longer is TooLarge. stopped is
// asked each time the loop has handled what arrived (a click on Cancel sets
// what it reads): true ends the wait at once, as Stopped.
THttpResult HttpGet(const QUrl &url, int timeoutMs, qint64 maxBytes,
                    const std::function<bool()> &stopped = {});
