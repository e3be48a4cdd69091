#include "library/ListStore.h"

#include <algorithm>
#include <utility>

#include "library/ListStoreText.h"

using ListStoreText::SameName;

void TListStore::Clear() {
  index_.Clear();
  sections_.clear();
  std::vector<const TListSection *>().swap(order_);
  damagedOriginal_.clear();
  refused_.clear();
  refusal_.clear();
  names_.clear();
  writtenNames_.clear();
  writtenValues_.clear();
}

void TListStore::Swap(TListStore &o) {
  std::swap(fileName_, o.fileName_);
  sections_.swap(o.sections_);
  order_.swap(o.order_);
  index_.Swap(o.index_);
  std::swap(damagedOriginal_, o.damagedOriginal_);
  std::swap(refused_, o.refused_);
  std::swap(refusal_, o.refusal_);
  std::swap(nextSeq_, o.nextSeq_);
  names_.swap(o.names_);
  writtenNames_.swap(o.writtenNames_);
  writtenValues_.swap(o.writtenValues_);
}

const QString *TListStore::Intern(const QString &name) {
  // Written names are few (the program writes three); each is kept once.
  for (const QString &n : writtenNames_)
    if (n == name)
      return &n;
  return &writtenNames_.emplace_back(name);
}

void TListStore::Link(TListSection &s) {
  s.seq = nextSeq_++;
  order_.push_back(&s);
  TListSection *last = index_.Replace(&s);
  s.prevSame = last;
  if (last)
    last->nextSame = &s;
}

TListSection &TListStore::AppendSection(const QString &name) {
  sections_.emplace_back();
  auto it = std::prev(sections_.end());
  it->self = it;
  it->name = name;
  it->hash = qHash(name);
  Link(*it);
  return *it;
}

QStringList TListStore::SectionNames() const {
  QStringList l;
  l.reserve(qsizetype(order_.size()));
  for (const TListSection *s : order_)
    l << s->name;
  return l;
}

TListSection *TListStore::FindMutable(const QString &section) const {
  return index_.Find(section, qHash(section));
}

const TListSection *TListStore::Find(const QString &section) const { return FindMutable(section); }

const TListSection &TListStore::Effective(const TListSection &s) const {
  // Through the index, not along the chain: a file repeating one path many
  // times would make every walk of the store quadratic.
  return s.nextSame ? *index_.Find(s.name, s.hash) : s;
}

const QString &TListStore::ValueRef(const TListSection *s, const QString &name) {
  static const QString none;
  if (s)
    for (auto it = s->lines.rbegin(); it != s->lines.rend(); ++it)
      if (it->name && SameName(*it->name, name))
        return *it->value;
  return none;
}

QString TListStore::Value(const TListSection *s, const QString &name, const QString &def) {
  if (!s)
    return def;
  for (auto it = s->lines.rbegin(); it != s->lines.rend(); ++it)
    if (it->name && SameName(*it->name, name))
      return *it->value;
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
    if (it->name && SameName(*it->name, name)) {
      *it = {Intern(name), Keep(value)};
      return;
    }
  s->lines.push_back({Intern(name), Keep(value)});
}

void TListStore::WriteStrings(const QString &section, std::initializer_list<std::pair<QString, QString>> lines) {
  if (FindMutable(section)) {
    for (const auto &[name, value] : lines)
      WriteString(section, name, value);
    return;
  }
  // A new section holds no line to replace: the lines go in as they come.
  TListSection &s = AppendSection(section);
  s.lines.reserve(lines.size());
  for (const auto &[name, value] : lines)
    s.lines.push_back({Intern(name), Keep(value)});
}

void TListStore::EraseSection(const QString &section) {
  TListSection *s = FindMutable(section);
  if (!s)
    return;
  if (TListSection *prev = s->prevSame) {
    prev->nextSame = nullptr;
    index_.Replace(prev);
  } else {
    index_.Remove(s);
  }
  // The array is in seq order.
  order_.erase(std::lower_bound(order_.begin(), order_.end(), s->seq,
                                [](const TListSection *x, quint64 seq) { return x->seq < seq; }));
  sections_.erase(s->self);
}
