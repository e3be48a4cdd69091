// korvane-convert: the sources of a run, from the arguments, the folders -r
// walks and the lists --files-from reads.
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>

#include "convert/CliConvert.h"
#include "platform/base/NativePath.h"
#include "platform/base/WholeFile.h"
#include "platform/codec/FileKind.h"

namespace CliConvert {
namespace {

using TFolderId = std::pair<dev_t, ino_t>;

// Every song file below dir, files before folders, each sorted by name; links
// followed, each folder once, so a link loop ends. The folders in `seen` are
// passed over: the ones walked, and the output folder where it lies below.
void Walk(const QByteArray &dir, const QString &below, std::set<TFolderId> &seen,
          std::vector<TSource> &out) {
  DIR *d = opendir(dir.constData());
  if (!d) {
    out.push_back({PathFromNative(dir), below,
                   "the folder cannot be read: " + QString::fromLocal8Bit(strerror(errno))});
    return;
  }
  std::vector<QByteArray> files, folders;
  while (const dirent *e = readdir(d)) {
    const QByteArray name(e->d_name);
    if (name == "." || name == "..")
      continue;
    const QByteArray path = dir.endsWith('/') ? dir + name : dir + '/' + name;
    struct stat st {};
    if (stat(path.constData(), &st) != 0)
      continue; // a dangling link
    if (S_ISDIR(st.st_mode)) {
      if (seen.insert({st.st_dev, st.st_ino}).second)
        folders.push_back(name);
    } else if (S_ISREG(st.st_mode) && FileKind::NamedLikeSong(name)) {
      files.push_back(path);
    }
  }
  closedir(d);
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const QByteArray &f : files)
    out.push_back({PathFromNative(f), below});
  for (const QByteArray &f : folders)
    Walk(dir.endsWith('/') ? dir + f : dir + '/' + f, below + PathFromNative(f) + '/', seen, out);
}

} // namespace

TPathKind PathKind(const QString &path) {
  struct stat st {};
  if (stat(NativePath(path).constData(), &st) != 0)
    return TPathKind::Missing;
  return S_ISDIR(st.st_mode)   ? TPathKind::Folder
         : S_ISREG(st.st_mode) ? TPathKind::File
                               : TPathKind::Other;
}

std::vector<TSource> Sources(const QStringList &files, bool recursive, const QString &outDir) {
  std::vector<TSource> out;
  std::set<TFolderId> seen;
  // Outputs written into the tree they come from are no sources of a later
  // run of the same command, which would convert them again one folder down.
  struct stat outSt {};
  const bool outExists = recursive && !outDir.isEmpty() &&
                         stat(NativePath(outDir).constData(), &outSt) == 0 && S_ISDIR(outSt.st_mode);
  for (const QString &f : files) {
    struct stat st {};
    const QByteArray path = NativePath(f);
    if (!recursive || stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      out.push_back({f, QString()});
      continue;
    }
    if (!seen.insert({st.st_dev, st.st_ino}).second)
      continue;
    if (outExists)
      seen.insert({outSt.st_dev, outSt.st_ino}); // a folder named itself is walked all the same
    Walk(path, QString(), seen, out);
  }
  return out;
}

QString ReadFileList(const QString &list, bool nulSeparated, QStringList *files) {
  // A list of a million long names is some hundreds of MiB.
  constexpr qint64 kMaxListBytes = qint64(1) << 30;
  QByteArray all;
  if (list == "-") {
    QFile f;
    if (!f.open(stdin, QIODevice::ReadOnly))
      return f.errorString();
    all = f.readAll();
    if (f.error() != QFileDevice::NoError)
      return f.errorString();
  } else {
    TWholeFile read = ReadWholeFile(list, kMaxListBytes);
    if (!read.Ok())
      return read.error;
    all = std::move(read.bytes);
  }
  for (const QByteArray &name : all.split(nulSeparated ? '\0' : '\n'))
    if (!name.isEmpty())
      *files << PathFromNative(name);
  return QString();
}

} // namespace CliConvert
