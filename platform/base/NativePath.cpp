#include "platform/base/NativePath.h"

#include <QDir>
#include <QStringDecoder>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char16_t kEscape = 0xDC00;

// The length of the well-formed UTF-8 sequence at p (at most n bytes), 0 when
// none starts there: no overlong forms, no surrogates, nothing past U+10FFFF.
int SequenceLength(const uchar *p, qsizetype n) {
  const uchar c = p[0];
  if (c < 0x80)
    return 1;
  int len;
  uchar lo = 0x80, hi = 0xBF; // the second byte's range
  if (c >= 0xC2 && c <= 0xDF)
    len = 2;
  else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0)
      lo = 0xA0;
    else if (c == 0xED)
      hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0)
      lo = 0x90;
    else if (c == 0xF4)
      hi = 0x8F;
  } else
    return 0;
  if (n < len || p[1] < lo || p[1] > hi)
    return 0;
  for (int i = 2; i < len; ++i)
    if ((p[i] & 0xC0) != 0x80)
      return 0;
  return len;
}

} // namespace

namespace {
// Well-formed UTF-8 as text, a byte-order mark included: QString::fromUtf8
// drops one at the start of what it is given, here the start of every run.
QString Utf8Run(const char *data, qsizetype size) {
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return decode(QByteArrayView(data, size));
}
} // namespace

QString PathFromNative(const QByteArray &bytes) {
  const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
  const qsizetype n = bytes.size();
  QString out;
  out.reserve(n);
  qsizetype run = 0; // start of the well-formed text not yet added
  for (qsizetype i = 0; i < n;) {
    const int len = SequenceLength(p + i, n - i);
    if (len) {
      i += len;
      continue;
    }
    out += Utf8Run(bytes.constData() + run, i - run);
    out += QChar(char16_t(kEscape + p[i]));
    run = ++i;
  }
  out += Utf8Run(bytes.constData() + run, n - run);
  return out;
}

QByteArray NativePath(const QString &path) {
  QByteArray out;
  out.reserve(path.size());
  qsizetype run = 0;
  for (qsizetype i = 0; i < path.size(); ++i) {
    const char16_t c = path[i].unicode();
    // A lone one only: after a high surrogate it is half of a character.
    if (c < kEscape + 0x80 || c > kEscape + 0xFF || (i > 0 && path[i - 1].isHighSurrogate()))
      continue;
    out += QStringView(path).sliced(run, i - run).toUtf8();
    out += char(c - kEscape);
    run = i + 1;
  }
  out += QStringView(path).sliced(run).toUtf8();
  return out;
}

QString AbsolutePath(const QString &path) {
  if (path.startsWith('/'))
    return QDir::cleanPath(path);
  char cwd[PATH_MAX];
  const QString here = getcwd(cwd, sizeof(cwd)) ? PathFromNative(cwd) : QString("/");
  return QDir::cleanPath(here + "/" + path);
}

QString FolderOf(const QString &path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash < 0 ? QString(".") : slash == 0 ? QString("/") : path.left(slash);
}

QStringList NativeArguments() {
  QFile f("/proc/self/cmdline");
  QStringList args;
  if (!f.open(QIODevice::ReadOnly))
    return args;
  QByteArray all = f.readAll();
  if (all.endsWith('\0'))
    all.chop(1);
  for (const QByteArray &a : all.split('\0'))
    args << PathFromNative(a);
  return args;
}

bool OpenNative(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *why) {
  const bool write = mode & QIODevice::WriteOnly;
  const int fd = ::open(NativePath(path).constData(),
                        O_CLOEXEC | (write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY), 0666);
  if (fd < 0 || !file.open(fd, write ? QIODevice::WriteOnly : QIODevice::ReadOnly,
                           QFileDevice::AutoCloseHandle)) {
    if (why)
      *why = QString::fromLocal8Bit(std::strerror(errno));
    if (fd >= 0)
      ::close(fd);
    return false;
  }
  return true;
}
