#include "platform/desktop/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/base/SafeFile.h"

QString ApplicationsFolder() { return DataHome() + "/applications/"; }

QString ExecCommandLine(const QString &exePath) {
  QString quoted;
  for (QChar c : exePath) {
    if (c == '"' || c == '`' || c == '$' || c == '\\')
      quoted += '\\';
    else if (c == '%')
      quoted += '%'; // a lone % would start a field code
    quoted += c;
  }
  return "\"" + quoted + "\" %f";
}

namespace {
// The characters a value cannot hold as they are, each with its escape letter.
const std::pair<QChar, QChar> kEscapes[] = {{'\\', '\\'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}};
} // namespace

QString EscapeEntryValue(const QString &value) {
  QString out;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    const auto *e = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                 [c](const auto &p) { return p.first == c; });
    if (e != std::end(kEscapes))
      out += QString('\\') + e->second;
    else if (c == ' ' && i == 0)
      out += "\\s"; // a reader trims blanks after "="
    else
      out += c;
  }
  return out;
}

QString UnescapeEntryValue(const QString &raw) {
  QString out;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      out += raw[i];
      continue;
    }
    const QChar n = raw[++i];
    const auto *e = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                 [n](const auto &p) { return p.second == n; });
    if (n == 's')
      out += ' ';
    else if (e != std::end(kEscapes))
      out += e->first;
    else
      out += QString('\\') + n; // not a string escape: left for the Exec quoting
  }
  return out;
}

namespace {
QByteArray FormatEntry(const TEntryKeys &keys) {
  QByteArray text = "[Desktop Entry]\n";
  for (const auto &[key, value] : keys)
    text += key.toUtf8() + "=" + EscapeEntryValue(value).toUtf8() + "\n";
  return text;
}
} // namespace

QString ReadEntryValue(const QString &file, const QString &key) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    return QString();
  bool inMain = false;
  while (!f.atEnd()) {
    QString line = QString::fromUtf8(f.readLine());
    while (line.endsWith('\n') || line.endsWith('\r'))
      line.chop(1);
    if (line.startsWith('[')) {
      inMain = line.trimmed() == "[Desktop Entry]";
      continue;
    }
    if (!inMain || line.startsWith('#'))
      continue;
    const qsizetype eq = line.indexOf('=');
    if (eq < 0 || line.left(eq).trimmed() != key)
      continue;
    QString raw = line.mid(eq + 1);
    while (raw.startsWith(' ') || raw.startsWith('\t'))
      raw.remove(0, 1);
    return UnescapeEntryValue(raw);
  }
  return QString();
}

bool WriteEntryFile(const QString &file, const TEntryKeys &keys, QString *why) {
  if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
    if (why)
      *why = "cannot create the folder " + QFileInfo(file).absolutePath();
    return false;
  }
  return ReplaceFileAtomically(file, FormatEntry(keys), why);
}

QString ProgramIconFile(const QString &exePath) {
  return QFileInfo(exePath).absolutePath() + "/korvane.svg";
}

QString ProgramEntryFile() { return ApplicationsFolder() + ProgramId + ".desktop"; }

bool WriteProgramEntry(const QString &exePath, const QString &title, QString *why) {
  if (!WriteEntryFile(ProgramEntryFile(), ProgramEntry(exePath, title), why))
    return false;
  const QString old = ApplicationsFolder() + "korvane.desktop";
  if (ReadEntryValue(old, "Exec") == ExecCommandLine(exePath))
    QFile::remove(old);
  return true;
}

TEntryKeys ProgramEntry(const QString &exePath, const QString &title) {
  return {{"Type", "Application"},
          {"Name", title},
          {"GenericName", "Music Player"},
          {"Comment", "Keep, play, rip and convert your music"},
          {"Exec", ExecCommandLine(exePath)},
          {"Icon", ProgramIconFile(exePath)},
          {"Terminal", "false"},
          {"Categories", "AudioVideo;Audio;Player;"}};
}

void RefreshDesktopDatabase(const QString &folder) {
  const QString tool = QStandardPaths::findExecutable("update-desktop-database");
  if (tool.isEmpty())
    return;
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start(tool, {"-q", folder});
  p.waitForFinished(10000); // one that hangs is killed as p goes
}
