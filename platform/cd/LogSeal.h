#pragma once
// A rip's log file ends in a line that holds the SHA-256 of everything before
// it, so a log changed afterwards no longer matches itself:
//   Log checksum: <64 lower-case hex digits>
// That shows a log was edited after it was written, not who wrote it: anyone
// may compute the line again. It is tamper-evidence, not a signature.
#include <QByteArray>

namespace LogSeal {

// The text (each line ended by "\n") followed by its checksum line.
QByteArray Seal(const QByteArray &text);

enum class TCheck {
  Matches,   // the checksum line is last and matches what comes before it
  Changed,   // it is there and does not match
  NoChecksum // the last line is not a checksum line
};
TCheck Check(const QByteArray &log);

} // namespace LogSeal
