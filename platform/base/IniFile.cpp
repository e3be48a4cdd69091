#include "platform/base/IniFile.h"

#include <QFile>
#include <QList>

#include "platform/base/IntText.h"
#include "platform/base/SafeFile.h"
#include "platform/base/WholeFile.h"

namespace {

// The file as lines, each without its "\n" but with any "\r" it had, so that
// lines the accessor leaves alone are written back byte for byte.
struct TIniLines {
  QList<QByteArray> lines;
  bool endsWithNewline = true;
  bool crlf = true; // line end for new lines; a new file gets the classic CR LF
  bool unreadable = false; // the file exists but could not be read

  explicit TIniLines(const QString &fileName) {
    // A skin file is a few KiB: anything that is no such file is unreadable.
    constexpr qint64 kMaxIniBytes = 16 << 20;
    const TWholeFile read = ReadWholeFile(fileName, kMaxIniBytes);
    if (!read.Ok()) {
      unreadable = read.fault != TWholeFile::Missing;
      return;
    }
    const QByteArray &data = read.bytes;
    if (data.isEmpty())
      return;
    lines = data.split('\n');
    endsWithNewline = data.endsWith('\n');
    if (endsWithNewline)
      lines.removeLast();
    crlf = !lines.isEmpty() && lines.first().endsWith('\r');
  }

  static QString Text(const QByteArray &raw) {
    QByteArray b = raw;
    if (b.endsWith('\r'))
      b.chop(1);
    QString t = QString::fromUtf8(b);
    if (t.startsWith(QChar(0xFEFF))) // a byte-order mark some editors put first
      t.remove(0, 1);
    return t.trimmed();
  }

  // The section name of a header line, or a null string for any other line.
  static QString SectionName(const QString &text) {
    if (!text.startsWith('['))
      return {};
    const qsizetype close = text.lastIndexOf(']');
    return (close > 0 ? text.mid(1, close - 1) : text.mid(1)).trimmed();
  }

  // Key and raw value of a "key=value" line; false for anything else.
  static bool KeyValue(const QString &text, QString &key, QString &value) {
    if (text.startsWith(';') || text.startsWith('['))
      return false;
    const qsizetype eq = text.indexOf('=');
    if (eq < 0)
      return false;
    key = text.left(eq).trimmed();
    value = text.mid(eq + 1).trimmed();
    return true;
  }

  // [begin, end) of the first section of that name: begin is its header line.
  bool FindSection(const QString &section, int &begin, int &end) const {
    begin = -1;
    for (int i = 0; i < lines.size(); ++i) {
      const QString name = SectionName(Text(lines[i]));
      if (name.isNull())
        continue;
      if (begin >= 0) {
        end = i;
        return true;
      }
      if (name.compare(section, Qt::CaseInsensitive) == 0)
        begin = i;
    }
    end = int(lines.size());
    return begin >= 0;
  }

  // Index of the key's first line in [begin, end), or -1.
  int FindKey(int begin, int end, const QString &key, QString *value = nullptr,
              QString *spelling = nullptr) const {
    for (int i = begin + 1; i < end; ++i) {
      QString k, v;
      if (KeyValue(Text(lines[i]), k, v) && k.compare(key, Qt::CaseInsensitive) == 0) {
        if (value)
          *value = v;
        if (spelling)
          *spelling = k;
        return i;
      }
    }
    return -1;
  }

  QByteArray Line(const QString &text) const {
    return crlf ? text.toUtf8() + '\r' : text.toUtf8();
  }

  // Before lines go after the file's last one: a last line without its line
  // end gets the file's own, so a CR LF file gains no bare LF.
  void TerminateLastLine() {
    if (!endsWithNewline && crlf && !lines.isEmpty() && !lines.last().endsWith('\r'))
      lines.last() += '\r';
    endsWithNewline = true;
  }

  void Save(const QString &fileName) const {
    QByteArray data = lines.join('\n');
    if (endsWithNewline && !lines.isEmpty())
      data += '\n';
    if (!ReplaceFileAtomically(fileName, data))
      throw TIniWriteError(("Unable to write to " + fileName).toStdString());
  }
};

QString StripQuotes(const QString &v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.mid(1, v.size() - 2);
  return v;
}

// One key's write on the lines in memory.
void Apply(TIniLines &ini, const QString &section, const QString &key, const QString &value) {
  // A line break would split the entry; profile files hold one line per key.
  QString v = value;
  v.replace('\r', ' ').replace('\n', ' ');
  // Reading trims a value and drops one pair of enclosing quotes: a value
  // those rules would change is written in quotes of its own.
  if (v != v.trimmed() || StripQuotes(v) != v)
    v = '"' + v + '"';
  int begin, end;
  if (!ini.FindSection(section, begin, end)) {
    ini.TerminateLastLine();
    ini.lines << ini.Line('[' + section + ']') << ini.Line(key + '=' + v);
    return;
  }
  QString spelling;
  const int at = ini.FindKey(begin, end, key, nullptr, &spelling);
  if (at >= 0) {
    ini.lines[at] = ini.Line(spelling + '=' + v);
    return;
  }
  // After the section's last non-blank line, so blank lines between
  // sections stay where they are.
  int pos = end;
  while (pos > begin + 1 && TIniLines::Text(ini.lines[pos - 1]).isEmpty())
    --pos;
  if (pos == ini.lines.size())
    ini.TerminateLastLine();
  ini.lines.insert(pos, ini.Line(key + '=' + v));
}

} // namespace

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const {
  const TIniLines ini(fileName_);
  int begin, end;
  QString value;
  if (!ini.FindSection(section, begin, end) || ini.FindKey(begin, end, key, &value) < 0)
    return def;
  value = StripQuotes(value);
  if (value.size() > MaxValue) {
    value.truncate(MaxValue);
    if (value.back().isHighSurrogate())
      value.chop(1); // never hand out half a character
  }
  return value;
}

bool ParseIniInteger(const QString &text, int &out) {
  QString t = text.trimmed();
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
    t = '$' + t.mid(2);
  return ParseInt32(t, out);
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const {
  int v;
  return ParseIniInteger(ReadString(section, key, QString()), v) ? v : def;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value) {
  WriteStrings({{section, key, value}});
}

void TIniFile::WriteStrings(const QList<TIniEntry> &entries) {
  TIniLines ini(fileName_);
  if (ini.unreadable) // rewriting it from nothing would lose every other entry
    throw TIniWriteError(("Unable to write to " + fileName_).toStdString());
  for (const TIniEntry &e : entries)
    Apply(ini, e.section, e.key, e.value);
  ini.Save(fileName_);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value) {
  WriteString(section, key, QString::number(value));
}
