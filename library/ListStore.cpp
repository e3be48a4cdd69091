#include "library/ListStore.h"

#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "library/Parallel.h"
#include "platform/SafeFile.h"

namespace {

bool SameName(const QString &a, const QString &b) {
  // Asked for every line of every record: the length and plain ASCII letters
  // decide without the general comparison. Names equal but for case have
  // the same length, as case is folded a code unit at a time.
  const qsizetype n = a.size();
  if (n != b.size())
    return false;
  const char16_t *p = reinterpret_cast<const char16_t *>(a.constData());
  const char16_t *q = reinterpret_cast<const char16_t *>(b.constData());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = p[i], y = q[i];
    if (x >= 0x80 || y >= 0x80)
      return a.compare(b, Qt::CaseInsensitive) == 0;
    if (x >= u'A' && x <= u'Z')
      x += 0x20;
    if (y >= u'A' && y <= u'Z')
      y += 0x20;
    if (x != y)
      return false;
  }
  return true;
}

[[noreturn]] void Fail(const QString &what, const QString &path, const QString &why) {
  throw std::runtime_error(QString("%1 %2: %3").arg(what, path, why).toStdString());
}

// The text of a file that starts with a UTF-16 byte-order mark, as UTF-8 up to
// its first NUL. Damaged when a code unit is broken (a lone surrogate, an odd
// last byte: each read as U+FFFD) or data follow the NUL.
QByteArray Utf16ToUtf8(QByteArrayView bytes, bool bigEndian, bool &damaged) {
  bytes = bytes.sliced(2);
  const qsizetype n = bytes.size() / 2;
  auto unit = [&](qsizetype i) {
    const uchar a = uchar(bytes[2 * i]), b = uchar(bytes[2 * i + 1]);
    return char16_t(bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  QString text;
  text.reserve(n + 1);
  damaged = bytes.size() % 2 != 0;
  qsizetype i = 0;
  for (; i < n; ++i) {
    const char16_t c = unit(i);
    if (c == 0)
      break;
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(unit(i + 1))) {
      text += QChar(c);
      text += QChar(unit(++i));
    } else if (QChar::isSurrogate(c)) {
      text += QChar::ReplacementCharacter;
      damaged = true;
    } else {
      text += QChar(c);
    }
  }
  if (i < n) {
    for (; i < n && !damaged; ++i)
      damaged = unit(i) > 0x20;
  } else if (bytes.size() % 2 != 0) {
    text += QChar::ReplacementCharacter;
  }
  return text.toUtf8();
}

// The texts one thread keeps while it reads parts of a file: the line names
// (which the store keeps) and the shared artist and album values, by their
// bytes in the file.
struct TReadTexts {
  std::deque<QString> *names;
  QHash<QByteArrayView, QString> shared;
};

// Reads bytes by the reading rules into out, sections not yet linked. False
// when some piece was not valid UTF-8 and was read as Latin-1.
bool ParseChunk(QByteArrayView bytes, std::list<TListSection> &out, TReadTexts &texts) {
  // Lines are split and trimmed on the bytes: every byte the rules look at
  // (CR, LF, blanks, '[', ']', ';', '=') is a byte of its own in UTF-8 too.
  // Only the pieces that are kept are decoded, so the file never exists twice
  // over in memory.
  // A byte-order mark inside the file is a character of its line: dropped, it
  // would turn a line "\uFEFF[path]" into a section header at the next load.
  QStringDecoder utf8(QStringDecoder::Utf8,
                      QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  bool valid = true;
  // Each piece on its own: one stray byte, most likely 8-bit text from another
  // system, must not turn every other path of the file into other characters.
  // Latin-1 keeps each of its bytes as a distinct character.
  auto decode = [&](QByteArrayView b) {
    utf8.resetState();
    QString s = utf8.decode(b);
    if (!utf8.hasError())
      return s;
    valid = false;
    return QString::fromLatin1(b);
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
  std::vector<std::pair<QByteArrayView, const QString *>> names;
  std::deque<QString> &nameTexts = *texts.names;
  QHash<QByteArrayView, QString> &shared = texts.shared;
  auto name = [&](QByteArrayView b) {
    for (const auto &[k, v] : names)
      if (k == b)
        return v;
    const QString *s = &nameTexts.emplace_back(decode(b));
    if (names.size() < 16)
      names.emplace_back(b, s);
    return s;
  };
  std::vector<std::pair<const QString *, bool>> sharedName; // whose values are shared, by name
  auto shares = [&](const QString *n) {
    for (const auto &[k, v] : sharedName)
      if (k == n)
        return v;
    const bool v = SameName(*n, QStringLiteral("Artist")) || SameName(*n, QStringLiteral("Album"));
    if (sharedName.size() < 16)
      sharedName.emplace_back(n, v);
    return v;
  };
  auto value = [&](const QString *n, QByteArrayView b) {
    if (!shares(n))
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
      cur = &out.emplace_back();
      cur->name = decode(trim(line.sliced(1, line.size() - 2)));
      cur->hash = qHash(cur->name);
      cur->lines.reserve(3);
      continue;
    }
    if (!cur)
      continue;
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) {
      cur->lines.push_back({nullptr, decode(line)});
    } else {
      const QString *n = name(trim(line.first(eq)));
      cur->lines.push_back({n, value(n, trim(line.sliced(eq + 1)))});
    }
  }
  return valid;
}

constexpr qsizetype kReadPiece = 1 << 20;

// Reads from fd at offset into to until n bytes are in, the file ends or a
// read fails (error set); gives how many came.
qsizetype ReadAt(int fd, char *to, qsizetype n, off_t offset, int &error) {
  qsizetype got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, to + got, size_t(n - got), offset + got);
    if (r < 0 && errno == EINTR)
      continue;
    if (r < 0)
      error = errno;
    if (r <= 0)
      break;
    got += r;
  }
  return got;
}

// The whole of a large file, read in pieces on several cores: a single reader
// spends most of its time faulting in the fresh pages of the copy. A file
// that shrank while being read ends at the first piece that came short; one
// that grew is read on to its end, as a plain read would.
QByteArray ReadPieces(int fd, off_t size, int &error) {
  QByteArray bytes(qsizetype(size), Qt::Uninitialized);
  const int parts = ParallelParts(size, kReadPiece);
  std::vector<qsizetype> got(size_t(parts), 0);
  std::vector<int> failed(size_t(parts), 0);
  ParallelFor(parts, [&](int i) {
    const qsizetype b = PartBegin(size, i, parts), e = PartBegin(size, i + 1, parts);
    got[size_t(i)] = ReadAt(fd, bytes.data() + b, e - b, b, failed[size_t(i)]);
  });
  qsizetype end = 0;
  for (int i = 0; i < parts; ++i) {
    if (failed[size_t(i)] != 0) {
      error = failed[size_t(i)];
      return QByteArray();
    }
    end += got[size_t(i)];
    if (got[size_t(i)] < PartBegin(size, i + 1, parts) - PartBegin(size, i, parts)) {
      bytes.truncate(end);
      return bytes;
    }
  }
  for (;;) {
    char more[64 * 1024];
    const qsizetype n = ReadAt(fd, more, sizeof more, off_t(bytes.size()), error);
    if (error != 0)
      return QByteArray();
    bytes.append(more, n);
    if (n < qsizetype(sizeof more))
      return bytes;
  }
}

// Where a part of bytes starting near from may begin: the start of the next
// header line, so that every line of a section stays in one part.
qsizetype NextHeader(QByteArrayView bytes, qsizetype from) {
  const qsizetype n = bytes.size();
  qsizetype p = from;
  for (;;) {
    while (p < n && bytes[p] != '\r' && bytes[p] != '\n')
      ++p;
    if (p >= n)
      return n;
    p += (bytes[p] == '\r' && p + 1 < n && bytes[p + 1] == '\n') ? 2 : 1;
    qsizetype b = p, e = p;
    while (e < n && bytes[e] != '\r' && bytes[e] != '\n')
      ++e;
    while (b < e && uchar(bytes[b]) <= 0x20)
      ++b;
    qsizetype last = e;
    while (last > b && uchar(bytes[last - 1]) <= 0x20)
      --last;
    if (last - b >= 2 && bytes[b] == '[' && bytes[last - 1] == ']')
      return p;
  }
}

// One section in the written form, appended to out.
void PutSection(QByteArray &out, const TListSection &s) {
  // Copied as ASCII in one pass over the text; encoded again in the rare
  // case that it was not.
  auto put = [&out](const QString &t) {
    const char16_t *d = reinterpret_cast<const char16_t *>(t.constData());
    const qsizetype n = t.size(), at = out.size();
    out.resize(at + n);
    char *w = out.data() + at;
    char16_t seen = 0;
    for (qsizetype i = 0; i < n; ++i) {
      seen |= d[i];
      w[i] = char(d[i]);
    }
    if (seen >= 0x80) {
      out.resize(at);
      out += t.toUtf8();
    }
  };
  out += '[';
  put(s.name);
  out += "]\r\n";
  for (const TListLine &l : s.lines) {
    if (l.name) {
      put(*l.name);
      out += '=';
    }
    put(l.value);
    out += "\r\n";
  }
  out += "\r\n";
}

} // namespace

size_t TSectionIndex::SlotOf(const QString &name, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i] && !(slots_[i]->hash == hash && slots_[i]->name == name))
    i = (i + 1) & mask;
  return i;
}

TListSection *TSectionIndex::Find(const QString &name, size_t hash) const {
  return slots_.empty() ? nullptr : slots_[SlotOf(name, hash)];
}

void TSectionIndex::Reserve(size_t sections) {
  size_t size = 16;
  while (size < 2 * sections + 2)
    size *= 2;
  if (size <= slots_.size())
    return;
  std::vector<TListSection *> old(size, nullptr);
  old.swap(slots_);
  for (TListSection *s : old)
    if (s)
      slots_[SlotOf(s->name, s->hash)] = s;
}

TListSection *TSectionIndex::Replace(TListSection *s) {
  Reserve(used_ + 1);
  TListSection *&slot = slots_[SlotOf(s->name, s->hash)];
  TListSection *was = slot;
  if (!was)
    ++used_;
  slot = s;
  return was;
}

void TSectionIndex::Remove(const TListSection *s) {
  if (slots_.empty())
    return;
  const size_t mask = slots_.size() - 1;
  size_t hole = SlotOf(s->name, s->hash);
  if (!slots_[hole])
    return;
  slots_[hole] = nullptr;
  --used_;
  // Later entries of the run move up into the hole when their probe started
  // at or before it, so that no lookup stops short of them.
  for (size_t i = (hole + 1) & mask; slots_[i]; i = (i + 1) & mask) {
    const size_t home = slots_[i]->hash & mask;
    if (((i - home) & mask) >= ((i - hole) & mask)) {
      slots_[hole] = slots_[i];
      slots_[i] = nullptr;
      hole = i;
    }
  }
}

void TSectionIndex::Fill(const std::vector<TListSection *> &sections) {
  Reserve(sections.size());
  const size_t mask = slots_.size() - 1;
  const qsizetype n = qsizetype(sections.size());
  const int parts = ParallelParts(n, 20000);
  // A path met again goes aside: which of its sections took the place first
  // depends on the threads, so its chain is made afterwards in store order.
  std::vector<std::vector<TListSection *>> again(static_cast<size_t>(parts));
  ParallelFor(parts, [&](int part) {
    for (qsizetype k = PartBegin(n, part, parts), e = PartBegin(n, part + 1, parts); k < e; ++k) {
      TListSection *s = sections[size_t(k)];
      for (size_t i = s->hash & mask;; i = (i + 1) & mask) {
        std::atomic_ref<TListSection *> slot(slots_[i]);
        TListSection *held = slot.load(std::memory_order_acquire);
        if (!held && slot.compare_exchange_strong(held, s, std::memory_order_acq_rel))
          break;
        // Taken, also by another thread just now (held then says by whom).
        if (held->hash == s->hash && held->name == s->name) {
          again[size_t(part)].push_back(s);
          break;
        }
      }
    }
  });
  size_t repeated = 0;
  QHash<size_t, std::vector<TListSection *>> chains; // by slot
  for (const std::vector<TListSection *> &part : again)
    for (TListSection *s : part) {
      chains[SlotOf(s->name, s->hash)].push_back(s);
      ++repeated;
    }
  used_ = sections.size() - repeated;
  for (auto it = chains.begin(); it != chains.end(); ++it) {
    std::vector<TListSection *> &chain = it.value();
    chain.push_back(slots_[it.key()]);
    std::sort(chain.begin(), chain.end(), [](const TListSection *a, const TListSection *b) { return a->seq < b->seq; });
    for (size_t k = 1; k < chain.size(); ++k) {
      chain[k]->prevSame = chain[k - 1];
      chain[k - 1]->nextSame = chain[k];
    }
    slots_[it.key()] = chain.back();
  }
}

void TSectionIndex::Clear() {
  std::vector<TListSection *>().swap(slots_);
  used_ = 0;
}

void TSectionIndex::Swap(TSectionIndex &o) noexcept {
  slots_.swap(o.slots_);
  std::swap(used_, o.used_);
}

void TListStore::Clear() {
  index_.Clear();
  sections_.clear();
  std::vector<const TListSection *>().swap(order_);
  damagedOriginal_.clear();
  refused_.clear();
  names_.clear();
  writtenNames_.clear();
}

void TListStore::Swap(TListStore &o) {
  std::swap(fileName_, o.fileName_);
  sections_.swap(o.sections_);
  order_.swap(o.order_);
  index_.Swap(o.index_);
  std::swap(damagedOriginal_, o.damagedOriginal_);
  std::swap(refused_, o.refused_);
  std::swap(nextSeq_, o.nextSeq_);
  names_.swap(o.names_);
  writtenNames_.swap(o.writtenNames_);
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

void TListStore::Reload() {
  Clear();
  // Opened without blocking and asked what it is: a named pipe would hang the
  // start, a folder or a device is no library, and the next save must not put
  // a file in its place.
  const int fd = ::open(QFile::encodeName(fileName_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT)
      return;
    Fail("Cannot read the library file", fileName_, QString::fromLocal8Bit(strerror(errno)));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    refused_ = QString("The library file %1 is not a regular file. Korvane starts with an empty "
                       "library and leaves that file as it is; move it away to keep a library.")
                   .arg(fileName_);
    return;
  }
  if (ParallelParts(st.st_size, kReadPiece) > 1) {
    int error = 0;
    const QByteArray bytes = ReadPieces(fd, st.st_size, error);
    ::close(fd);
    if (error != 0)
      Fail("Cannot read the library file", fileName_, QString::fromLocal8Bit(strerror(error)));
    LoadFromBytes(bytes);
    return;
  }
  QFile f;
  if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    Fail("Cannot read the library file", fileName_, f.errorString());
  }
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError)
    Fail("Cannot read the library file", fileName_, f.errorString());
  LoadFromBytes(bytes);
}

void TListStore::LoadFromBytes(const QByteArray &raw) {
  Clear();
  QByteArrayView bytes(raw);
  bool damaged = false;
  QByteArray converted;
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    converted = Utf16ToUtf8(bytes, bytes[0] == '\xFE', damaged);
    bytes = converted;
  } else if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
    // A NUL ends the text. Only real data after it makes the file suspect; a
    // tail of zeros is what a crash of some file systems leaves.
    for (qsizetype i = nul; i < bytes.size() && !damaged; ++i)
      damaged = uchar(bytes[i]) > 0x20;
    bytes = bytes.first(nul);
  }
  // A byte-order mark, as some editors write, is not part of the first line.
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes = bytes.sliced(3);
  // Parts of a few hundred kilobytes, each from a header line on, are read on
  // several cores and joined in order; a few parts a core, so that a core
  // busy with something else holds up none for long. The parts one thread
  // reads share their texts: a copy of each artist a part would be many.
  const int parts = ParallelParts(bytes.size(), 256 * 1024, 3);
  std::vector<qsizetype> begin(size_t(parts) + 1, bytes.size());
  begin[0] = 0;
  for (int i = 1; i < parts; ++i)
    begin[size_t(i)] = qMax(begin[size_t(i) - 1], NextHeader(bytes, PartBegin(bytes.size(), i, parts)));
  std::vector<std::list<TListSection>> read;
  read.resize(static_cast<size_t>(parts));
  std::vector<char> valid(size_t(parts), 1);
  std::vector<TReadTexts> texts(size_t(ParallelWorkers(parts)));
  for (TReadTexts &t : texts) {
    names_.push_back(std::make_unique<std::deque<QString>>());
    t.names = names_.back().get();
  }
  ParallelForWorkers(parts, [&](int i, int worker) {
    const qsizetype b = begin[size_t(i)], e = begin[size_t(i) + 1];
    valid[size_t(i)] = ParseChunk(bytes.sliced(b, e - b), read[size_t(i)], texts[size_t(worker)]);
  });
  // Places in the store order and in the index, also on several cores.
  std::vector<size_t> offset(size_t(parts) + 1, 0);
  for (int i = 0; i < parts; ++i) {
    offset[size_t(i) + 1] = offset[size_t(i)] + read[size_t(i)].size();
    damaged = damaged || !valid[size_t(i)];
  }
  std::vector<TListSection *> all(offset.back());
  ParallelFor(parts, [&](int i) {
    size_t k = offset[size_t(i)];
    for (auto it = read[size_t(i)].begin(); it != read[size_t(i)].end(); ++it, ++k) {
      it->self = it; // splicing keeps the iterators
      it->seq = nextSeq_ + k;
      all[k] = &*it;
    }
  });
  nextSeq_ += all.size();
  index_.Fill(all);
  order_.assign(all.begin(), all.end());
  for (std::list<TListSection> &part : read)
    sections_.splice(sections_.end(), part);
  if (damaged)
    damagedOriginal_ = raw;
}


namespace {

constexpr size_t kSectionsPerPiece = 4000;

// The written form of a batch of pieces from section from on, a piece a core.
std::vector<QByteArray> MakePieces(const std::vector<const TListSection *> &all, size_t from) {
  const size_t piece = size_t(ParallelGrain(kSectionsPerPiece));
  const int parts = ParallelParts(qsizetype(all.size() - from), qsizetype(kSectionsPerPiece));
  std::vector<QByteArray> batch(static_cast<size_t>(parts));
  ParallelFor(parts, [&](int i) {
    const size_t b = from + size_t(i) * piece, e = std::min(b + piece, all.size());
    qsizetype size = 0;
    for (size_t k = b; k < e; ++k) {
      size += all[k]->name.size() + 6;
      for (const TListLine &l : all[k]->lines)
        size += (l.name ? l.name->size() : 0) + l.value.size() + 3;
    }
    QByteArray &out = batch[size_t(i)];
    out.reserve(size + size / 8);
    for (size_t k = b; k < e; ++k)
      PutSection(out, *all[k]);
  });
  return batch;
}

} // namespace

std::function<QByteArray()> TListStore::Pieces() const {
  // A batch of pieces at a time, so that the written form is never whole in
  // memory; the next batch is made while the pieces of one are taken.
  struct TState {
    explicit TState(const std::vector<const TListSection *> &sections) : all(sections) {}
    const std::vector<const TListSection *> &all;
    size_t next = 0; // the first section after the batch being made
    std::future<std::vector<QByteArray>> making;
    std::vector<QByteArray> batch;
    size_t taken = 0;
    void StartNext() {
      if (next >= all.size())
        return;
      making = std::async(InForkedChild() ? std::launch::deferred : std::launch::async, MakePieces, std::cref(all),
                          next);
      next = std::min(next + size_t(ParallelParts(qsizetype(all.size() - next), qsizetype(kSectionsPerPiece))) *
                                 size_t(ParallelGrain(kSectionsPerPiece)),
                      all.size());
    }
  };
  auto st = std::make_shared<TState>(order_);
  st->StartNext();
  return [st]() -> QByteArray {
    if (st->taken == st->batch.size()) {
      if (!st->making.valid())
        return QByteArray();
      st->batch = st->making.get();
      st->taken = 0;
      st->StartNext();
    }
    return std::move(st->batch[st->taken++]);
  };
}

QByteArray TListStore::ToBytes() const {
  QByteArray out;
  const std::function<QByteArray()> next = Pieces();
  for (QByteArray piece = next(); !piece.isNull(); piece = next())
    out += piece;
  return out;
}


void TListStore::Save() {
  if (!refused_.isEmpty())
    Fail("Cannot save the library file", fileName_, "it is not a regular file");
  if (!damagedOriginal_.isNull()) {
    // The rewrite keeps only what the rules could read; the original bytes
    // stay beside it, under a name that overwrites no earlier copy.
    QString keep = fileName_ + ".bak";
    for (int n = 2; QFile::exists(keep); ++n)
      keep = fileName_ + ".bak" + QString::number(n);
    QString why;
    if (!ReplaceFileAtomically(keep, damagedOriginal_, &why))
      Fail("Cannot save the library file", keep, why);
    damagedOriginal_.clear();
  }
  QString why;
  if (!ReplaceFileAtomically(fileName_, Pieces(), &why))
    Fail("Cannot save the library file", fileName_, why);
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
        return it->value;
  return none;
}

QString TListStore::Value(const TListSection *s, const QString &name, const QString &def) {
  if (!s)
    return def;
  for (auto it = s->lines.rbegin(); it != s->lines.rend(); ++it)
    if (it->name && SameName(*it->name, name))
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
    if (it->name && SameName(*it->name, name)) {
      *it = {Intern(name), value};
      return;
    }
  s->lines.push_back({Intern(name), value});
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
