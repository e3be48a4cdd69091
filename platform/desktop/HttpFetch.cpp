#include "platform/desktop/HttpFetch.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

THttpResult HttpGet(const QUrl &url, int timeoutMs, qint64 maxBytes,
                    const std::function<bool()> &stopped, const QByteArray &userAgent) {
  THttpResult r;
  QNetworkAccessManager net;
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  if (!userAgent.isEmpty())
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
  std::unique_ptr<QNetworkReply> reply(net.get(request));
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  bool timedOut = false, tooLarge = false, wasStopped = false;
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
  // Asked before the loop sleeps, that is after every round of events: no
  // timer needed to see a click.
  if (stopped)
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] {
                       if (!wasStopped && !reply->isFinished() && stopped()) {
                         wasStopped = true;
                         loop.quit();
                       }
                     });
  timer.start(timeoutMs);
  if (!reply->isFinished())
    loop.exec();
  if (timedOut || tooLarge || wasStopped) {
    reply->abort();
    r.status = wasStopped ? THttpResult::Stopped
               : timedOut ? THttpResult::TimedOut
                          : THttpResult::TooLarge;
    return r;
  }
  const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  r.httpStatus = code;
  if (code == 404) {
    r.status = THttpResult::NotFound;
  } else if (reply->error() != QNetworkReply::NoError) {
    r.error = reply->errorString();
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
      r.noConnection = true;
      break;
    default:
      break;
    }
  } else {
    r.body = reply->readAll();
    r.status = r.body.size() > maxBytes ? THttpResult::TooLarge : THttpResult::Ok;
  }
  return r;
}
