#include "library/PlaylistFormats.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <map>

#include "platform/base/FileExists.h"
#include "platform/base/NativePath.h"

namespace PlaylistFormats {

namespace {

constexpr qsizetype kHeadBytes = 256;

bool EndsWith(const QString &path, const char *suffix) {
  return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// "scheme://" of an address that is no local file.
bool IsRemote(const QByteArray &location) {
  static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]*://");
  return scheme.match(QString::fromLatin1(location.left(40))).hasMatch();
}

// A location as an absolute path; empty when it names no local file.
QString Resolve(QByteArray location, const QString &folder, bool percentEncoded) {
  location = location.trimmed();
  if (location.isEmpty())
    return {};
  if (location.size() >= 5 && qstrnicmp(location.constData(), "file:", 5) == 0) {
    location = location.mid(5);
    if (location.startsWith("//")) {
      // file://host/path: only this machine's files, by no name or by "localhost".
      const qsizetype slash = location.indexOf('/', 2);
      if (slash < 0)
        return {};
      const QByteArray host = location.mid(2, slash - 2);
      if (!host.isEmpty() && host.toLower() != "localhost")
        return {};
      location = location.mid(slash);
    }
    percentEncoded = true;
  } else if (IsRemote(location)) {
    return {};
  }
  if (percentEncoded)
    location = QByteArray::fromPercentEncoding(location);
  if (location.isEmpty() || location.contains('\0'))
    return {};
  QString path = PathFromNative(location);
  if (!path.startsWith('/'))
    path = folder + "/" + path;
  return QDir::cleanPath(path);
}

void Add(TParsed &parsed, const QByteArray &location, const QString &folder, bool percentEncoded,
         QString title, qint64 lengthMs) {
  const QString path = Resolve(location, folder, percentEncoded);
  if (path.isEmpty()) {
    if (!location.trimmed().isEmpty())
      parsed.PassedOver << QString::fromUtf8(location.trimmed().left(200));
    return;
  }
  title.replace(QRegularExpression("[\\r\\n\\t]"), " ");
  parsed.Entries.push_back({path, title.trimmed(), lengthMs < 0 ? -1 : lengthMs});
}

QList<QByteArray> Lines(QByteArray bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes.remove(0, 3);
  QList<QByteArray> lines = bytes.split('\n');
  for (QByteArray &line : lines)
    if (line.endsWith('\r'))
      line.chop(1);
  return lines;
}

// Seconds as a playlist writes them, to milliseconds; -1 when none.
qint64 SecondsToMs(const QByteArray &text) {
  bool ok = false;
  const qint64 seconds = text.trimmed().toLongLong(&ok);
  return ok && seconds >= 0 && seconds < (qint64(1) << 40) ? seconds * 1000 : -1;
}

TParsed ParseM3u(const QByteArray &bytes, const QString &folder) {
  TParsed parsed;
  QString title;
  qint64 lengthMs = -1;
  for (const QByteArray &line : Lines(bytes)) {
    if (line.startsWith("#EXTINF:")) {
      // "#EXTINF:<seconds>[ attributes],<title>"
      const QByteArray info = line.mid(8);
      const qsizetype comma = info.indexOf(',');
      const QByteArray seconds = (comma < 0 ? info : info.left(comma)).trimmed().split(' ').value(0);
      lengthMs = SecondsToMs(seconds);
      title = comma < 0 ? QString() : QString::fromUtf8(info.mid(comma + 1));
      continue;
    }
    if (line.startsWith('#') || line.trimmed().isEmpty())
      continue;
    Add(parsed, line, folder, false, title, lengthMs);
    title.clear();
    lengthMs = -1;
  }
  return parsed;
}

TParsed ParsePls(const QByteArray &bytes, const QString &folder) {
  struct TFields {
    QByteArray file;
    QString title;
    qint64 lengthMs = -1;
  };
  std::map<qint64, TFields> byNumber; // in the order of their numbers
  static const QRegularExpression key("^(File|Title|Length)(\\d{1,9})$",
                                      QRegularExpression::CaseInsensitiveOption);
  for (const QByteArray &line : Lines(bytes)) {
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0)
      continue;
    const auto m = key.match(QString::fromLatin1(line.left(eq).trimmed()));
    if (!m.hasMatch())
      continue;
    TFields &f = byNumber[m.captured(2).toLongLong()];
    const QByteArray value = line.mid(eq + 1);
    const QString field = m.captured(1).toLower();
    if (field == "file")
      f.file = value;
    else if (field == "title")
      f.title = QString::fromUtf8(value);
    else
      f.lengthMs = SecondsToMs(value);
  }
  TParsed parsed;
  for (const auto &[number, f] : byNumber)
    if (!f.file.trimmed().isEmpty())
      Add(parsed, f.file, folder, false, f.title, f.lengthMs);
  return parsed;
}

TParsed ParseXspf(const QByteArray &bytes, const QString &folder) {
  TParsed parsed;
  QXmlStreamReader xml(bytes);
  bool inTrack = false;
  QByteArray location;
  QString title;
  qint64 lengthMs = -1;
  while (!xml.atEnd() && !xml.hasError()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const QStringView name = xml.name();
      if (name == u"track") {
        inTrack = true;
        location.clear();
        title.clear();
        lengthMs = -1;
      } else if (inTrack && name == u"location" && location.isEmpty()) {
        location = xml.readElementText(QXmlStreamReader::IncludeChildElements).toUtf8();
      } else if (inTrack && name == u"title") {
        title = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      } else if (inTrack && name == u"duration") {
        bool ok = false;
        const qint64 ms = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toLongLong(&ok);
        lengthMs = ok && ms >= 0 ? ms : -1;
      }
    } else if (xml.isEndElement() && xml.name() == u"track" && inTrack) {
      inTrack = false;
      Add(parsed, location, folder, true, title, lengthMs);
    }
  }
  return parsed;
}

} // namespace

TKind KindOf(const QString &path, const QByteArray &head) {
  if (EndsWith(path, ".m3u") || EndsWith(path, ".m3u8"))
    return TKind::M3u;
  if (EndsWith(path, ".pls"))
    return TKind::Pls;
  if (EndsWith(path, ".xspf"))
    return TKind::Xspf;
  QByteArray start = head.left(kHeadBytes);
  if (start.startsWith("\xEF\xBB\xBF"))
    start.remove(0, 3);
  if (start.startsWith("#EXTM3U"))
    return TKind::M3u;
  if (start.trimmed().toLower().startsWith("[playlist]"))
    return TKind::Pls;
  if (start.trimmed().startsWith("<?xml") && start.contains("xspf.org/ns/"))
    return TKind::Xspf;
  return TKind::None;
}

TParsed Parse(TKind kind, const QByteArray &bytes, const QString &folder) {
  switch (kind) {
  case TKind::M3u:
    return ParseM3u(bytes, folder);
  case TKind::Pls:
    return ParsePls(bytes, folder);
  case TKind::Xspf:
    return ParseXspf(bytes, folder);
  case TKind::None:
    break;
  }
  return {};
}

bool ReadFile(const QString &path, TParsed *parsed, QString *why) {
  QFile file;
  QString reason;
  if (!FileExists(path) || !OpenNative(file, path, QIODevice::ReadOnly, &reason)) {
    *why = reason.isEmpty() ? QStringLiteral("file not found") : reason;
    return false;
  }
  if (file.size() > kMaxPlaylistBytes) {
    *why = QStringLiteral("too large for a playlist");
    return false;
  }
  const QByteArray bytes = file.read(kMaxPlaylistBytes);
  const TKind kind = KindOf(path, bytes.left(kHeadBytes));
  if (kind == TKind::None) {
    *why = QStringLiteral("not a playlist");
    return false;
  }
  *parsed = Parse(kind, bytes, FolderOf(AbsolutePath(path)));
  return true;
}

QByteArray WriteM3u8(const std::vector<TEntry> &entries) {
  QByteArray out = "#EXTM3U\n";
  for (const TEntry &e : entries) {
    QString title = e.Title;
    title.replace(QRegularExpression("[\\r\\n]"), " ");
    out += "#EXTINF:" + QByteArray::number(e.LengthMs < 0 ? -1 : e.LengthMs / 1000) + "," +
           title.toUtf8() + "\n";
    QByteArray path = NativePath(e.Path);
    // A name a line cannot hold as it is (a line break in it, blanks at its
    // ends, a leading "#") goes as a file URL, which every reader decodes.
    if (path.contains('\n') || path.contains('\r') || path.startsWith('#') ||
        path.trimmed() != path)
      path = "file://" + path.toPercentEncoding("/");
    out += path + "\n";
  }
  return out;
}

} // namespace PlaylistFormats
