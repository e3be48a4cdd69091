#include "settings/RipNaming.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
constexpr int kMaxNameBytes = 255;

// What a token's value may not bring into a name: a folder break, and what
// FAT, NTFS and SMB shares refuse.
QString Plain(QString value) {
  static const QRegularExpression bad("[/\\\\:*?\"<>|\\x00-\\x1f\\x7f]");
  return value.replace(bad, "_");
}

QString Expand(QString part, const TRipNameFields &f) {
  const auto two = [](int n) { return QString("%1").arg(n, 2, 10, QChar('0')); };
  const QString albumArtist = f.albumArtist.isEmpty() ? f.artist : f.albumArtist;
  const std::pair<const char *, QString> tokens[] = {
      {"%artist%", f.artist},         {"%albumartist%", albumArtist},
      {"%album%", f.album},           {"%title%", f.title},
      {"%track%", two(f.track)},      {"%discs%", QString::number(f.discs)},
      {"%disc%", QString::number(f.disc)}, {"%year%", f.year},
      {"%discid%", f.discId},
  };
  // One pass, left to right, so a value holding a token's text stays text.
  QString out;
  for (qsizetype i = 0; i < part.size();) {
    bool matched = false;
    for (const auto &[token, value] : tokens)
      if (part.mid(i).startsWith(QLatin1String(token))) {
        out += Plain(value);
        i += qsizetype(qstrlen(token));
        matched = true;
        break;
      }
    if (!matched)
      out += Plain(QString(part[i++]));
  }
  return out;
}

// Cut to whole characters within `bytes` of UTF-8.
QString CutToBytes(const QString &s, int bytes) {
  QString out;
  int used = 0;
  for (qsizetype i = 0; i < s.size();) {
    const qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
    const int b = int(s.mid(i, n).toUtf8().size());
    if (used + b > bytes)
      break;
    out += s.mid(i, n);
    used += b;
    i += n;
  }
  return out;
}
} // namespace

QString FitFileName(const QString &name, const QString &ext) {
  QString base = Plain(name).trimmed();
  while (base.startsWith('.'))
    base.remove(0, 1);
  // Windows drops trailing dots and blanks, so a name ending in them would not come back.
  while (base.endsWith('.') || base.endsWith(' '))
    base.chop(1);
  if (base.isEmpty())
    base = "_";
  return CutToBytes(base, kMaxNameBytes - int(ext.toUtf8().size())) + ext;
}

QString RipFileName(const QString &naming, const TRipNameFields &fields, const QString &ext) {
  QString tmpl = naming.trimmed().isEmpty() ? QString(DefaultRipNaming) : naming;
  if (fields.discs > 1 && !tmpl.contains("%disc%"))
    tmpl.replace("%track%", "%disc%-%track%");
  QStringList parts = tmpl.split('/', Qt::SkipEmptyParts);
  if (parts.isEmpty())
    parts << "%track%";
  QStringList names;
  for (qsizetype i = 0; i < parts.size(); ++i)
    names << FitFileName(Expand(parts[i], fields), i + 1 == parts.size() ? ext : QString());
  return names.join('/');
}
