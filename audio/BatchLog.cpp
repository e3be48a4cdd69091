#include "audio/BatchLog.h"

void TBatchLog::Clear() {
  lines_.clear();
  slots_.clear();
}

QByteArray TBatchLog::Text(const QStringList &fill) const {
  QByteArray text;
  auto add = [&text](const QString &line) { text += line.toUtf8() + "\n"; };
  size_t slot = 0;
  auto fillSlotsAt = [&](qsizetype before) {
    for (; slot < slots_.size() && slots_[slot] == before; ++slot)
      if (qsizetype(slot) < fill.size())
        add(fill[qsizetype(slot)]);
  };
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    fillSlotsAt(i);
    add(lines_[i]);
  }
  fillSlotsAt(lines_.size());
  return text;
}
