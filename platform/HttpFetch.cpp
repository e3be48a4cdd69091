#include "platform/HttpFetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

THttpResult HttpGet(const QUrl &url, int timeoutMs, qint64 maxBytes) {
  THttpResult r;
  QNetworkAccessManager net;
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  std::unique_ptr<QNetworkReply> reply(net.get(request));
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  bool timedOut = false, tooLarge = false;
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    loop.quit();
  });
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 got, qint64) {
    if (got > maxBytes) {
      tooLarge = true;
      loop.quit();
    }
  });
  timer.start(timeoutMs);
  if (!reply->isFinished())
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (timedOut || tooLarge) {
    reply->abort();
    r.status = timedOut ? THttpResult::TimedOut : THttpResult::TooLarge;
    return r;
  }
  const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (code == 404) {
    r.status = THttpResult::NotFound;
  } else if (reply->error() != QNetworkReply::NoError) {
    r.error = reply->errorString();
  } else {
    r.body = reply->readAll();
    r.status = r.body.size() > maxBytes ? THttpResult::TooLarge : THttpResult::Ok;
  }
  return r;
}
