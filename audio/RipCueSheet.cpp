#include "audio/RipCueSheet.h"

#include <QRegularExpression>

namespace {
// A CUE text is quoted and has no escapes: a double quote would end it early.
QString Quoted(QString text) {
  text.replace('"', '\'');
  text.replace(QRegularExpression("[\\x00-\\x1f\\x7f]+"), " ");
  return '"' + text.trimmed() + '"';
}

// A remark is unquoted: only a line break could end it early.
QString Unbroken(QString text) {
  return text.replace(QRegularExpression("[\\x00-\\x1f\\x7f]+"), " ").trimmed();
}

QString FileType(const QString &file) {
  return file.endsWith(".mp3", Qt::CaseInsensitive) ? "MP3" : "WAVE";
}

bool IsIsrc(const QString &s) {
  static const QRegularExpression re("^[A-Z0-9]{5}[0-9]{7}$");
  return re.match(s).hasMatch();
}

bool IsCatalog(const QString &s) {
  static const QRegularExpression re("^[0-9]{13}$");
  return re.match(s).hasMatch() && s != "0000000000000"; // drives report zeros for none
}
} // namespace

QString CueTime(qint64 sectors) {
  return QString("%1:%2:%3")
      .arg(sectors / 75 / 60, 2, 10, QChar('0'))
      .arg(sectors / 75 % 60, 2, 10, QChar('0'))
      .arg(sectors % 75, 2, 10, QChar('0'));
}

QString CueSheetText(const TCueDisc &disc) {
  QStringList lines;
  if (!disc.discId.isEmpty())
    lines << "REM ACCURATERIPID " + disc.discId;
  for (const QString &remark : disc.remarks)
    lines << "REM " + Unbroken(remark);
  if (IsCatalog(disc.catalog))
    lines << "CATALOG " + disc.catalog;
  if (!disc.performer.isEmpty())
    lines << "PERFORMER " + Quoted(disc.performer);
  if (!disc.title.isEmpty())
    lines << "TITLE " + Quoted(disc.title);
  const TCueTrack *before = nullptr;
  for (const TCueTrack &t : disc.tracks) {
    // The pre-gap is the end of the file before when that file is the track before's.
    const bool gapInFileBefore = before && before->number == t.number - 1 && t.pregapSectors > 0 &&
                                 before->sectors > t.pregapSectors;
    const QString file = "FILE " + Quoted(t.file) + " " + FileType(t.file);
    const bool hidden = t.number == 1 && t.pregapSectors > HiddenTrackSectors && !disc.hiddenFile.isEmpty();
    if (hidden)
      lines << "FILE " + Quoted(disc.hiddenFile) + " " + FileType(disc.hiddenFile);
    else if (!gapInFileBefore)
      lines << file;
    lines << QString("  TRACK %1 AUDIO").arg(t.number, 2, 10, QChar('0'));
    if (!t.title.isEmpty())
      lines << "    TITLE " + Quoted(t.title);
    if (!t.performer.isEmpty())
      lines << "    PERFORMER " + Quoted(t.performer);
    if (IsIsrc(t.isrc))
      lines << "    ISRC " + t.isrc;
    for (const QString &remark : t.remarks)
      lines << "    REM " + Unbroken(remark);
    if (t.number == 1 && t.pregapSectors > HiddenTrackSectors && !hidden)
      lines << "    REM HIDDEN TRACK " + CueTime(t.pregapSectors) + " before track 1, not ripped";
    if (hidden)
      lines << "    INDEX 00 00:00:00" << file;
    else if (gapInFileBefore)
      lines << "    INDEX 00 " + CueTime(before->sectors - t.pregapSectors) << file;
    else if (t.pregapSectors > 0)
      lines << "    PREGAP " + CueTime(t.pregapSectors);
    lines << "    INDEX 01 00:00:00";
    before = &t;
  }
  return lines.join("\r\n") + "\r\n";
}
