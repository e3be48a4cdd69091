#pragma once
// A batch's log, kept as data: the lines in the order logged, and the slots
// where a line known only later goes (a ripped track's verdict, known once
// the database has been asked after the last track). The progress window's
// memo only shows the lines; a verified rip's log file is made from them.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class TBatchLog {
public:
  void Clear();
  void Add(const QString &line) { lines_ << line; }
  void Add(const QStringList &lines) { lines_ << lines; }
  // A slot after the lines added so far; slots are filled in the order made.
  void AddSlot() { slots_.push_back(lines_.size()); }
  const QStringList &Lines() const { return lines_; }
  qsizetype Slots() const { return qsizetype(slots_.size()); }
  // The lines in UTF-8, each ended by "\n", with the n-th of fill after the
  // n-th slot; a slot past the end of fill stays empty.
  QByteArray Text(const QStringList &fill = {}) const;

private:
  QStringList lines_;
  std::vector<qsizetype> slots_; // lines before each slot, in order
};
