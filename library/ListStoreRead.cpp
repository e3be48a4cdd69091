#include "library/ListStore.h"

#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "library/ListStoreText.h"
#include "platform/base/Parallel.h"

using ListStoreText::Fail;
using ListStoreText::SameName;

namespace {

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
// and values (which the store keeps), and the shared values by their bytes in
// the file.
struct TReadTexts {
  std::deque<QString> *names;
  QHash<QByteArrayView, const QString *> shared;
};

// Bytes with the blanks and control characters at either end cut off.
QByteArrayView Trim(QByteArrayView b) {
  qsizetype i = 0, e = b.size();
  while (i < e && uchar(b[i]) <= 0x20)
    ++i;
  while (e > i && uchar(b[e - 1]) <= 0x20)
    --e;
  return b.sliced(i, e - i);
}

// The line that starts at p, trimmed; p moves past it and its line end (CR
// LF, CR or LF).
QByteArrayView NextLine(const char *&p, const char *end) {
  const char *e = p;
  while (e < end && *e != '\r' && *e != '\n')
    ++e;
  const QByteArrayView line = Trim(QByteArrayView(p, e));
  p = e;
  if (p < end)
    p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
  return line;
}

bool IsHeader(QByteArrayView line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// The texts of one part of a file, decoded from the pieces that are kept.
// Each piece on its own: one stray byte, most likely 8-bit text from another
// system, must not turn every other path of the file into other characters.
// Latin-1 keeps each of its bytes as a distinct character. The line names
// repeat in every section, artists and albums in many: one copy of each is
// shared.
class TChunkTexts {
public:
  explicit TChunkTexts(TReadTexts &texts) : nameTexts_(*texts.names), shared_(texts.shared) {}
  // False once some piece was not valid UTF-8 and was read as Latin-1.
  bool Valid() const { return valid_; }

  QString Text(QByteArrayView b) {
    utf8_.resetState();
    QString s = utf8_.decode(b);
    if (!utf8_.hasError())
      return s;
    valid_ = false;
    return QString::fromLatin1(b);
  }

  // A line name, kept for as long as the store.
  const QString *Name(QByteArrayView b) {
    for (const auto &[k, v] : names_)
      if (k == b)
        return v;
    const QString *s = &nameTexts_.emplace_back(Text(b));
    if (names_.size() < 16)
      names_.emplace_back(b, s);
    return s;
  }

  // A line's value, kept for as long as the store.
  const QString *Value(const QString *name, QByteArrayView b) {
    if (!Shares(name))
      return Kept(b);
    auto it = shared_.constFind(b);
    if (it != shared_.cend())
      return *it;
    const QString *s = Kept(b);
    shared_.insert(b, s);
    return s;
  }
  const QString *Kept(QByteArrayView b) { return &nameTexts_.emplace_back(Text(b)); }

private:
  // Whether the values of a line name are shared.
  bool Shares(const QString *name) {
    for (const auto &[k, v] : sharedName_)
      if (k == name)
        return v;
    // Artists, albums and the short numbers of the tagged records repeat
    // across the file; titles and unknown lines mostly do not.
    bool v = false;
    for (const QString &repeated : {QStringLiteral("Artist"), QStringLiteral("Album"), QStringLiteral("AlbumArtist"),
                                    QStringLiteral("Track"), QStringLiteral("Disc"), QStringLiteral("Year"),
                                    QStringLiteral("Length")})
      v = v || SameName(*name, repeated);
    if (sharedName_.size() < 16)
      sharedName_.emplace_back(name, v);
    return v;
  }

  // A byte-order mark inside the file is a character of its line: dropped, it
  // would turn a line "\uFEFF[path]" into a section header at the next load.
  QStringDecoder utf8_{QStringDecoder::Utf8, QStringConverter::Flag::Stateless |
                                                 QStringConverter::Flag::ConvertInitialBom};
  bool valid_ = true;
  std::deque<QString> &nameTexts_;
  QHash<QByteArrayView, const QString *> &shared_;
  std::vector<std::pair<QByteArrayView, const QString *>> names_; // the first few, by bytes
  std::vector<std::pair<const QString *, bool>> sharedName_;      // whether each shares
};

// Reads bytes by the reading rules into out, sections not yet linked. False
// when some piece was not valid UTF-8 and was read as Latin-1.
bool ParseChunk(QByteArrayView bytes, std::list<TListSection> &out, TReadTexts &texts) {
  // Lines are split and trimmed on the bytes: every byte the rules look at
  // (CR, LF, blanks, '[', ']', ';', '=') is a byte of its own in UTF-8 too.
  // Only the pieces that are kept are decoded, so the file never exists twice
  // over in memory.
  TChunkTexts decoded(texts);
  TListSection *cur = nullptr;
  size_t linesBefore = 3;
  for (const char *p = bytes.data(), *end = p + bytes.size(); p < end;) {
    const QByteArrayView line = NextLine(p, end);
    if (line.isEmpty() || line.front() == ';')
      continue;
    if (IsHeader(line)) {
      if (cur)
        linesBefore = qMax<size_t>(cur->lines.size(), 1);
      cur = &out.emplace_back();
      cur->name = decoded.Text(Trim(line.sliced(1, line.size() - 2)));
      cur->hash = qHash(cur->name);
      // As many lines as the section before: a file's records are mostly
      // alike, and a vector grown line by line would hold up to twice them.
      cur->lines.reserve(linesBefore);
      continue;
    }
    if (!cur)
      continue;
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) {
      cur->lines.push_back({nullptr, decoded.Kept(line)});
    } else {
      const QString *n = decoded.Name(Trim(line.first(eq)));
      cur->lines.push_back({n, decoded.Value(n, Trim(line.sliced(eq + 1)))});
    }
  }
  return decoded.Valid();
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
  const char *p = bytes.data() + from, *end = bytes.data() + bytes.size();
  NextLine(p, end); // the rest of the line from falls in
  while (p < end) {
    const char *at = p;
    if (IsHeader(NextLine(p, end)))
      return at - bytes.data();
  }
  return bytes.size();
}

// Where a NUL byte stands before more text in an 8-bit file; -1 for none. The
// reading rules end the text at a NUL, so what follows would be lost; a tail
// of zeros alone is what a crash of some file systems leaves.
qsizetype NulBeforeText(QByteArrayView bytes) {
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
    return -1; // UTF-16 holds NUL bytes in every code unit of ASCII
  const qsizetype nul = bytes.indexOf('\0');
  if (nul < 0)
    return -1;
  for (qsizetype i = nul; i < bytes.size(); ++i)
    if (uchar(bytes[i]) > 0x20)
      return nul;
  return -1;
}

} // namespace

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
    Refuse("it is not a regular file",
           QString("The library file %1 is not a regular file.").arg(fileName_));
    return;
  }
  QByteArray bytes;
  if (ParallelParts(st.st_size, kReadPiece) > 1) {
    int error = 0;
    bytes = ReadPieces(fd, st.st_size, error);
    ::close(fd);
    if (error != 0)
      Fail("Cannot read the library file", fileName_, QString::fromLocal8Bit(strerror(error)));
  } else {
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      Fail("Cannot read the library file", fileName_, f.errorString());
    }
    bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
      Fail("Cannot read the library file", fileName_, f.errorString());
  }
  if (const qsizetype at = NulBeforeText(bytes); at >= 0) {
    Refuse("it holds a NUL byte where its text goes on",
           QString("The library file %1 holds a NUL byte at byte %2, and text after it that "
                   "cannot be read.")
               .arg(fileName_)
               .arg(at));
    return;
  }
  LoadFromBytes(bytes);
}

void TListStore::Refuse(const QString &shortWhy, const QString &what) {
  refusal_ = shortWhy;
  refused_ = what + " Korvane starts with an empty library and leaves that file as it is; "
                    "move it away to keep a library.";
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
