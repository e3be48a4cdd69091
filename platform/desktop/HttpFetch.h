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
  int httpStatus = 0; // the server's status code, where one answered (503: busy, ask later)
  bool noConnection = false; // Failed without reaching a server: no network, no name, refused
};

// maxBytes caps the body taken in: anything longer is TooLarge. stopped is
// asked each time the loop has handled what arrived (a click on Cancel sets
// what it reads): true ends the wait at once, as Stopped. userAgent, where
// given, is sent as the User-Agent: services that ask clients to name
// themselves refuse anonymous ones.
THttpResult HttpGet(const QUrl &url, int timeoutMs, qint64 maxBytes,
                    const std::function<bool()> &stopped = {}, const QByteArray &userAgent = {});
