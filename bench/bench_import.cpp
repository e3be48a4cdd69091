// Importing a collection: 10,000 small tagged MP3s in artist/album folders,
// made here, imported into an empty library and into one of 100,000 songs,
// from the call until the saved library shows in the tree; and 1,000 songs of
// the general decoder's formats mixed with MP3s. The reference is a bare
// TagLib loop that reads the same files' tags on every core.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include "BenchLibrary.h"
#include "BenchReport.h"
#include "library/ImportProgress.h"
#include "library/Playlist.h"
#include "platform/base/Parallel.h"
#include "settings/Regdata.h"

namespace {

constexpr int kArtists = 100, kAlbums = 10, kTitles = 10; // 10,000 songs
constexpr int kLibrarySongs = 100000;
constexpr int kRounds = 5;

QByteArray Be32(quint32 v) {
  const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  return QByteArray(b, 4);
}

QByteArray TextFrame(const char *id, const QByteArray &text) {
  return QByteArray(id) + Be32(quint32(text.size() + 1)) + QByteArray(2, '\0') + '\0' + text;
}

// An ID3v2.3 tag of the four fields, then four silent 128 kbit/s frames.
QByteArray SmallMp3(int artist, int album, int title) {
  const QByteArray frames =
      TextFrame("TIT2", "Title " + QByteArray::number(title)) +
      TextFrame("TPE1", "Artist " + QByteArray::number(artist)) +
      TextFrame("TALB", "Album " + QByteArray::number(album)) + TextFrame("TRCK", QByteArray::number(title));
  const quint32 n = quint32(frames.size());
  const char size[4] = {char((n >> 21) & 0x7F), char((n >> 14) & 0x7F), char((n >> 7) & 0x7F), char(n & 0x7F)};
  const QByteArray audio = (QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(413, '\0')).repeated(4);
  return QByteArray("ID3\x03\x00\x00", 6) + QByteArray(size, 4) + frames + audio;
}

std::vector<std::string> MakeCollection(const QString &root) {
  std::vector<std::string> files;
  for (int a = 0; a < kArtists; ++a)
    for (int b = 0; b < kAlbums; ++b) {
      const QString dir = QString("%1/Artist %2/Album %3").arg(root).arg(a).arg(b);
      QDir().mkpath(dir);
      for (int t = 0; t < kTitles; ++t) {
        const QString path = QString("%1/%2 Title.mp3").arg(dir).arg(t, 2, 10, QChar('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(SmallMp3(a, b, t)) < 0)
          return {};
        files.push_back(QFile::encodeName(path).toStdString());
      }
    }
  return files;
}

// A tenth of a second in each format, ffmpeg's, copied into artist/album
// folders beside as many MP3s; empty when ffmpeg is missing.
std::vector<std::string> MakeMixedCollection(const QString &root) {
  const QDir dir(root);
  QDir().mkpath(root);
  const std::string wav = QFile::encodeName(root + "/tone.wav").toStdString();
  if (!BenchRun("sox -q -n -r 44100 -b 16 -c 2 '" + wav + "' synth 0.1 sine 440"))
    return {};
  const char *const formats[][2] = {{"m4a", "-c:a aac"}, {"ogg", "-c:a libvorbis"}, {"opus", "-c:a libopus"},
                                    {"wv", "-c:a wavpack"}, {"wma", "-c:a wmav2"}};
  for (const auto &f : formats)
    if (!BenchRun("ffmpeg -v error -y -i '" + wav + "' " + f[1] + " -metadata title=T -metadata artist=A '" +
                  QFile::encodeName(root).toStdString() + "/one." + f[0] + "'"))
      return {};
  std::vector<std::string> files;
  for (int i = 0; i < 1000; ++i) {
    const QString to = QString("%1/Artist %2/Album %3").arg(root).arg(i / 100).arg(i / 10 % 10);
    QDir().mkpath(to);
    const QString path = QString("%1/%2 Title.").arg(to).arg(i % 10, 2, 10, QChar('0'));
    const bool mp3 = i % 2 == 0;
    const QString ext = mp3 ? "mp3" : formats[(i / 2) % 5][0];
    const bool ok = mp3 ? [&] {
      QFile f(path + ext);
      return f.open(QIODevice::WriteOnly) && f.write(SmallMp3(i / 100, i / 10 % 10, i % 10)) > 0;
    }()
                        : QFile::copy(root + "/one." + ext, path + ext);
    if (!ok)
      return {};
    files.push_back(QFile::encodeName(path + ext).toStdString());
  }
  for (const auto &f : formats)
    QFile::remove(root + "/one." + f[0]);
  QFile::remove(root + "/tone.wav");
  return files;
}

bool WriteLibrary(const QString &path, int songs) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  std::string out;
  char buf[256];
  for (int i = 0; i < songs; ++i) {
    std::snprintf(buf, sizeof buf,
                  "[/home/listener/Music/Other %04d/Album %d/Title %02d.mp3]\r\nArtist=Other %04d\r\n"
                  "Album=Album %d\r\nTitle=Title %02d\r\n\r\n",
                  i / 50, i / 10 % 5, i % 10, i / 50, i / 10 % 5, i % 10);
    out += buf;
  }
  return f.write(out.data(), qint64(out.size())) == qint64(out.size());
}

// Every file's four fields through TagLib, on the import's thread pool.
void BareTagLibLoop(const std::vector<std::string> &files) {
  const qsizetype n = qsizetype(files.size());
  const int parts = ParallelParts(n, 8, 8);
  std::atomic<size_t> sink{0};
  ParallelFor(parts, [&](int i) {
    for (qsizetype k = PartBegin(n, i, parts), e = PartBegin(n, i + 1, parts); k < e; ++k) {
      const TagLib::FileRef f(files[size_t(k)].c_str(), false);
      if (const TagLib::Tag *t = f.tag())
        sink += t->title().size() + t->artist().size() + t->album().size() + t->track();
    }
  });
  if (sink == 0)
    std::fprintf(stderr, "the reference read no tags\n");
}

// The library file given (or none) opened, the last import's window closed.
void Reset(TBenchLibrary &b, const QString &library) {
  if (TfrmImport *w = b.mgr.ImportWindow())
    w->close();
  QCoreApplication::processEvents();
  QFile::remove(b.mgr.ListFile);
  if (!library.isEmpty())
    QFile::copy(library, b.mgr.ListFile);
  b.mgr.OpenList(b.mgr.ListFile);
}

double ImportSeconds(TBenchLibrary &b, const QString &root) {
  return b.Time([&] { b.mgr.ImportPaths({root}); }) / 1000;
}

} // namespace

int main(int argc, char **argv) {
  BenchHeadless();
  QApplication qapp(argc, argv);
  QTemporaryDir work;
  const QString root = work.path() + "/Music";
  const std::vector<std::string> files = MakeCollection(root);
  const QString library = work.path() + "/deflist-100k.dat";
  if (files.empty() || !WriteLibrary(library, kLibrarySongs)) {
    std::fprintf(stderr, "import benchmark: the files could not be made\n");
    return 1;
  }
  BareTagLibLoop(files); // the files into the page cache for both

  TBenchLibrary b;
  double importS = 1e9, bareS = 1e9, intoS = 1e9;
  for (int i = 0; i < kRounds; ++i) {
    Reset(b, QString());
    importS = std::min(importS, ImportSeconds(b, root));
    const double t0 = BenchNow();
    BareTagLibLoop(files);
    bareS = std::min(bareS, BenchNow() - t0);
    Reset(b, library);
    intoS = std::min(intoS, ImportSeconds(b, root));
  }
  if (b.mgr.ListIni.SectionCount() != kLibrarySongs + int(files.size())) {
    std::fprintf(stderr, "import benchmark: %d songs in the library\n", b.mgr.ListIni.SectionCount());
    return 1;
  }
  BenchReport("import_10k_s", importS, "s", "taglib_loop_10k_s", bareS);
  BenchReport("import_10k_into_100k_s", intoS, "s", "import_10k_s", importS);

  const QString mixedRoot = work.path() + "/Mixed";
  const std::vector<std::string> mixed = MakeMixedCollection(mixedRoot);
  if (mixed.empty()) {
    std::fprintf(stderr, "import benchmark: the mixed files could not be made (sox, ffmpeg)\n");
    return 1;
  }
  BareTagLibLoop(mixed);
  double mixedS = 1e9, mixedBareS = 1e9;
  for (int i = 0; i < kRounds; ++i) {
    Reset(b, QString());
    mixedS = std::min(mixedS, ImportSeconds(b, mixedRoot));
    const double t0 = BenchNow();
    BareTagLibLoop(mixed);
    mixedBareS = std::min(mixedBareS, BenchNow() - t0);
  }
  if (b.mgr.ListIni.SectionCount() != int(mixed.size())) {
    std::fprintf(stderr, "import benchmark: %d of the mixed songs in the library\n", b.mgr.ListIni.SectionCount());
    return 1;
  }
  BenchReport("import_mixed_1k_s", mixedS, "s", "taglib_loop_mixed_1k_s", mixedBareS);
  return 0;
}
