#include "platform/cd/LogSeal.h"

#include <QCryptographicHash>

namespace LogSeal {

namespace {
const QByteArray kPrefix = "Log checksum: ";

QByteArray Sum(const QByteArray &text) {
  return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}
} // namespace

QByteArray Seal(const QByteArray &text) { return text + kPrefix + Sum(text) + "\n"; }

TCheck Check(const QByteArray &log) {
  QByteArray body = log;
  if (body.endsWith("\n"))
    body.chop(1);
  if (body.endsWith("\r"))
    body.chop(1);
  const qsizetype start = body.lastIndexOf('\n') + 1; // 0 for a log of one line
  const QByteArray last = body.mid(start);
  if (!last.startsWith(kPrefix) || last.size() != kPrefix.size() + 64)
    return TCheck::NoChecksum;
  const QByteArray sum = last.mid(kPrefix.size()).toLower();
  return sum == Sum(log.left(start)) ? TCheck::Matches : TCheck::Changed;
}

} // namespace LogSeal
