#include "platform/desktop/RequestPacer.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

TRequestPacer::TClock TRequestPacer::SystemClock() {
  TClock c;
  c.nowMs = [] {
    static QElapsedTimer since;
    if (!since.isValid())
      since.start();
    return since.elapsed();
  };
  c.waitMs = [](qint64 ms, const std::function<bool()> &stopped) {
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    bool wasStopped = false;
    // Asked after every round of events, as HttpGet asks: a click is seen at once.
    if (stopped)
      QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                       &loop, [&] {
                         if (!wasStopped && stopped()) {
                           wasStopped = true;
                           loop.quit();
                         }
                       });
    if (!(stopped && stopped()))
      loop.exec();
    else
      wasStopped = true;
    return !wasStopped;
  };
  return c;
}

bool TRequestPacer::BeforeRequest(const std::function<bool()> &stopped) {
  if (any_) {
    const qint64 due = last_ + gapMs_ - clock_.nowMs();
    if (due > 0 && !clock_.waitMs(due, stopped))
      return false;
  }
  any_ = true;
  last_ = clock_.nowMs();
  return true;
}

bool TRequestPacer::Wait(qint64 ms, const std::function<bool()> &stopped) {
  return ms <= 0 || clock_.waitMs(ms, stopped);
}
