#include "library/ListStore.h"

#include <QFile>
#include <QStringDecoder>
#include <stdexcept>
#include <utility>

#include "platform/SafeFile.h"

namespace {

inline char16_t Fold(char16_t c) {
  if (c < 128)
    return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
  return QChar::toCaseFolded(c);
}

bool SameName(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

[[noreturn]] void Fail(const QString &what, const QString &path, const QString &why) {
  throw std::runtime_error(QString("%1 %2: %3").arg(what, path, why).toStdString());
}

} // namespace

bool TFoldedName::operator==(const TFoldedName &o) const {
  if (text.size() != o.text.size())
    return false;
  const char16_t *a = reinterpret_cast<const char16_t *>(text.constData());
  const char16_t *b = reinterpret_cast<const char16_t *>(o.text.constData());
  for (qsizetype i = 0, n = text.size(); i < n; ++i)
    if (a[i] != b[i] && Fold(a[i]) != Fold(b[i]))
      return false;
  return true;
}

size_t qHash(const TFoldedName &k, size_t seed) {
  size_t h = 1469598103934665603ull ^ seed;
  const char16_t *p = reinterpret_cast<const char16_t *>(k.text.constData());
  for (qsizetype i = 0, n = k.text.size(); i < n; ++i)
    h = (h ^ Fold(p[i])) * 1099511628211ull;
  return h;
}

void TListStore::Clear() {
  index_.clear();
  sections_.clear();
  damagedOriginal_.clear();
}

TListSection &TListStore::AppendSection(const QString &name) {
  sections_.emplace_back();
  auto it = std::prev(sections_.end());
  it->self = it;
  it->name = name;
  TListSection *&last = index_[TFoldedName{name}];
  it->prevSame = last;
  if (last)
    last->nextSame = &*it;
  last = &*it;
  return *it;
}

void TListStore::Reload() {
  Clear();
  QFile f(fileName_);
  if (!f.exists())
    return;
  if (!f.open(QIODevice::ReadOnly))
    Fail("Cannot read the library file", fileName_, f.errorString());
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError)
    Fail("Cannot read the library file", fileName_, f.errorString());
  LoadFromBytes(bytes);
}

void TListStore::LoadFromBytes(const QByteArray &raw) {
  Clear();
  QByteArrayView bytes(raw);
  bool damaged = false;
  // A NUL ends the text. Only real data after it makes the file suspect; a
  // tail of zeros is what a crash of some file systems leaves.
  if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
    for (qsizetype i = nul; i < bytes.size() && !damaged; ++i)
      damaged = uchar(bytes[i]) > 0x20;
    bytes = bytes.first(nul);
  }
  // A byte-order mark, as some editors write, is not part of the first line.
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes = bytes.sliced(3);
  if (!Parse(bytes, false)) {
    // Not UTF-8: most likely an 8-bit file from another system. Latin-1 keeps
    // every byte as a distinct character.
    Clear();
    Parse(bytes, true);
    damaged = true;
  }
  if (damaged)
    damagedOriginal_ = raw;
}

bool TListStore::Parse(QByteArrayView bytes, bool latin1) {
  // Lines are split and trimmed on the bytes: every byte the rules look at
  // (CR, LF, blanks, '[', ']', ';', '=') is a byte of its own in UTF-8 too.
  // Only the pieces that are kept are decoded, so the file never exists twice
  // over in memory.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  bool valid = true;
  auto decode = [&](QByteArrayView b) {
    if (latin1)
      return QString::fromLatin1(b);
    QString s = utf8.decode(b);
    valid = valid && !utf8.hasError();
    return s;
  };
  auto trim = [](QByteArrayView b) {
    qsizetype i = 0, e = b.size();
    while (i < e && uchar(b[i]) <= 0x20)
      ++i;
    while (e > i && uchar(b[e - 1]) <= 0x20)
      --e;
    return b.sliced(i, e - i);
  };
  // The line names repeat in every section, artists and albums in many:
  // share one copy of each.
  std::vector<std::pair<QByteArrayView, QString>> names;
  QHash<QByteArrayView, QString> shared;
  auto name = [&](QByteArrayView b) {
    for (const auto &[k, v] : names)
      if (k == b)
        return v;
    QString s = decode(b);
    if (s.isNull())
      s = QString(""); // a line "=value" has an empty, not a missing, name
    if (names.size() < 16)
      names.emplace_back(b, s);
    return s;
  };
  auto value = [&](const QString &n, QByteArrayView b) {
    if (n.compare(u"Artist", Qt::CaseInsensitive) != 0 && n.compare(u"Album", Qt::CaseInsensitive) != 0)
      return decode(b);
    auto it = shared.constFind(b);
    if (it != shared.cend())
      return *it;
    QString s = decode(b);
    shared.insert(b, s);
    return s;
  };

  TListSection *cur = nullptr;
  const char *p = bytes.data(), *end = p + bytes.size();
  while (p < end) {
    const char *e = p;
    while (e < end && *e != '\r' && *e != '\n')
      ++e;
    const QByteArrayView line = trim(QByteArrayView(p, e));
    p = e;
    if (p < end)
      p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;

    if (line.isEmpty() || line.front() == ';')
      continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      cur = &AppendSection(decode(trim(line.sliced(1, line.size() - 2))));
      cur->lines.reserve(3);
      continue;
    }
    if (!cur)
      continue;
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) {
      cur->lines.push_back({decode(line), QString(), false});
    } else {
      QString n = name(trim(line.first(eq)));
      QString v = value(n, trim(line.sliced(eq + 1)));
      cur->lines.push_back({std::move(n), std::move(v), true});
    }
  }
  return valid;
}

QByteArray TListStore::ToBytes() const {
  qsizetype size = 0;
  for (const TListSection &s : sections_) {
    size += s.name.size() + 6;
    for (const TListLine &l : s.lines)
      size += l.name.size() + l.value.size() + 3;
  }
  // Encoded straight into the result: no second copy of the whole text.
  QByteArray out;
  out.reserve(size + size / 8);
  auto put = [&out](const QString &s) {
    const char16_t *d = reinterpret_cast<const char16_t *>(s.constData());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i)
      if (d[i] >= 0x80) {
        out += s.toUtf8();
        return;
      }
    const qsizetype at = out.size();
    out.resize(at + n);
    char *w = out.data() + at;
    for (qsizetype i = 0; i < n; ++i)
      w[i] = char(d[i]);
  };
  for (const TListSection &s : sections_) {
    out += '[';
    put(s.name);
    out += "]\r\n";
    for (const TListLine &l : s.lines) {
      put(l.name);
      if (l.hasValue) {
        out += '=';
        put(l.value);
      }
      out += "\r\n";
    }
    out += "\r\n";
  }
  return out;
}

void TListStore::WriteAtomically(const QString &path, const QByteArray &bytes) const {
  QString why;
  if (!ReplaceFileAtomically(path, bytes, &why))
    Fail("Cannot save the library file", path, why);
}

void TListStore::Save() {
  if (!damagedOriginal_.isNull()) {
    // The rewrite keeps only what the rules could read; the original bytes
    // stay beside it, under a name that overwrites no earlier copy.
    QString keep = fileName_ + ".bak";
    for (int n = 2; QFile::exists(keep); ++n)
      keep = fileName_ + ".bak" + QString::number(n);
    WriteAtomically(keep, damagedOriginal_);
    damagedOriginal_.clear();
  }
  WriteAtomically(fileName_, ToBytes());
}

QStringList TListStore::SectionNames() const {
  QStringList l;
  l.reserve(qsizetype(sections_.size()));
  for (const TListSection &s : sections_)
    l << s.name;
  return l;
}

TListSection *TListStore::FindMutable(const QString &section) const {
  return index_.value(TFoldedName{section}, nullptr);
}

const TListSection *TListStore::Find(const QString &section) const { return FindMutable(section); }

const TListSection &TListStore::Effective(const TListSection &s) const {
  // Through the index, not along the chain: a file repeating one path many
  // times would make every walk of the store quadratic.
  return s.nextSame ? *FindMutable(s.name) : s;
}

QString TListStore::Value(const TListSection *s, const QString &name, const QString &def) {
  if (!s)
    return def;
  for (auto it = s->lines.rbegin(); it != s->lines.rend(); ++it)
    if (it->hasValue && SameName(it->name, name))
      return it->value;
  return def;
}

QString TListStore::ReadString(const QString &section, const QString &name,
                               const QString &def) const {
  return Value(Find(section), name, def);
}

void TListStore::WriteString(const QString &section, const QString &name, const QString &value) {
  TListSection *s = FindMutable(section);
  if (!s)
    s = &AppendSection(section);
  for (auto it = s->lines.rbegin(); it != s->lines.rend(); ++it)
    if (it->hasValue && SameName(it->name, name)) {
      *it = {name, value, true};
      return;
    }
  s->lines.push_back({name, value, true});
}

void TListStore::EraseSection(const QString &section) {
  TListSection *s = FindMutable(section);
  if (!s)
    return;
  index_.remove(TFoldedName{s->name});
  if (TListSection *prev = s->prevSame) {
    prev->nextSame = nullptr;
    index_.insert(TFoldedName{prev->name}, prev);
  }
  sections_.erase(s->self);
}
