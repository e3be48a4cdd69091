#pragma once
// One HTTP GET, waited for. Called on the user-interface thread: it runs a
// local event loop for at most `timeoutMs`, so timers and repaints go on
// meanwhile (and a server in the same thread, as the tests have, answers).
#include <QByteArray>
#include <QString>
#include <QUrl>

struct THttpResult {
  enum Status { Ok, NotFound, Failed, TimedOut, TooLarge };
  Status status = Failed;
  QByteArray body;   // Ok only
  QString error;     // Failed: what the network layer or server said
};

// maxBytes caps the body taken in: anything longer is TooLarge.
THttpResult HttpGet(const QUrl &url, int timeoutMs, qint64 maxBytes);
