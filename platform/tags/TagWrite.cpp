#include "platform/tags/TagWrite.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/fileref.h>
#include <taglib/tfilestream.h>

#include "platform/base/NativePath.h"
#include "platform/base/SafeFile.h"

namespace {

TagLib::String ToTagLib(const QString &s) { return TagLib::String(s.toStdString(), TagLib::String::UTF8); }

bool Fail(QString *why, const QString &reason) {
  if (why)
    *why = reason;
  return false;
}

// The file's bytes copied to fd.
bool CopyTo(const QString &path, int fd, QString *why) {
  QFile in;
  if (!OpenNative(in, path, QIODevice::ReadOnly, why))
    return false;
  for (;;) {
    const QByteArray block = in.read(1 << 20);
    if (block.isEmpty())
      return in.error() == QFileDevice::NoError || Fail(why, in.errorString());
    for (qsizetype done = 0; done < block.size();) {
      const ssize_t n = ::write(fd, block.constData() + done, size_t(block.size() - done));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return Fail(why, QString::fromLocal8Bit(strerror(errno)));
      done += n;
    }
  }
}

} // namespace

bool WriteSongTags(const QString &path, const QString &title, const QString &artist, const QString &album,
                   QString *why) {
  struct stat st {};
  if (::stat(NativePath(path).constData(), &st) != 0)
    return Fail(why, QString::fromLocal8Bit(strerror(errno)));
  if (!S_ISREG(st.st_mode))
    return Fail(why, QStringLiteral("not a regular file"));
  // The file's own permission, also for root: a file made read-only is the
  // user's wish that it stay as it is.
  if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
    return Fail(why, QStringLiteral("the file is read-only"));
  TSafeFile temp;
  if (!temp.Create(path, why) || !CopyTo(path, temp.Handle(), why))
    return false;
  {
    // Told by content: the temporary's name has no song's extension.
    TagLib::FileStream stream(NativePath(temp.TempPath()).constData());
    TagLib::FileRef file(&stream, false);
    if (file.isNull() || !file.tag())
      return Fail(why, QStringLiteral("its format has no tags that can be written"));
    file.tag()->setTitle(ToTagLib(title));
    file.tag()->setArtist(ToTagLib(artist));
    file.tag()->setAlbum(ToTagLib(album));
    if (!file.save())
      return Fail(why, QStringLiteral("the tags could not be saved"));
  }
  return temp.Commit(TSafeWrite{}, why);
}
