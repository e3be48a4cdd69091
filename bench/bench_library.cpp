// The music library at the sizes real collections reach: opening and showing
// a generated library, adding one song to the largest, and the peak memory.
// Each size runs in a child process of its own, so its peak memory is its own.
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "library/Playlist.h"
#include "settings/Regdata.h"

namespace {

// artists x 5 albums x 10 titles, sections in random order.
QByteArray Library(int songs) {
  struct Rec {
    int artist, album, title;
  };
  std::vector<Rec> recs;
  for (int a = 0; a < songs / 50; ++a)
    for (int b = 0; b < 5; ++b)
      for (int t = 0; t < 10; ++t)
        recs.push_back({a, b, t});
  std::mt19937 rng(1234);
  std::shuffle(recs.begin(), recs.end(), rng);
  QByteArray out;
  for (const Rec &r : recs) {
    const QString artist = QString("Artist %1").arg(r.artist, 4, 10, QChar('0'));
    const QString album = QString("Album %1").arg(r.album + 1);
    const QString title = QString("Title %1").arg(r.title + 1, 2, 10, QChar('0'));
    out += QString("[/home/listener/Music/%1/%2/%3.mp3]\r\nArtist=%1\r\nAlbum=%2\r\nTitle=%3\r\n\r\n")
               .arg(artist, album, title)
               .toUtf8();
  }
  return out;
}

// The I/O floor: read the file and split it into lines with plain C++.
double PlainReadMs(const std::string &path) {
  const double t0 = BenchNow();
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') {
      size_t end = (i > start && text[i - 1] == '\r') ? i - 1 : i;
      lines.emplace_back(text, start, end - start);
      start = i + 1;
    }
  const double ms = (BenchNow() - t0) * 1000;
  if (lines.empty())
    std::fprintf(stderr, "no lines read\n");
  return ms;
}

int RunSize(int songs) {
  QTemporaryDir dir;
  const QString app = dir.path() + "/";
  TReg reg(app + "settings.conf");
  TListMgr mgr(app);
  {
    QFile f(mgr.ListFile);
    if (!f.open(QIODevice::WriteOnly))
      return 1;
    f.write(Library(songs));
  }
  const std::string path = mgr.ListFile.toStdString();
  QTreeWidget tree;
  tree.setHeaderHidden(true);
  tree.setUniformRowHeights(true);
  tree.resize(720, 400);
  tree.show();
  mgr.Tree = &tree;

  // Best of three, the file in the page cache for both. The floor runs
  // first, so its peak memory is the reference for the library's.
  double floorMs = 1e9, openMs = 1e9;
  for (int i = 0; i < 3; ++i)
    floorMs = std::min(floorMs, PlainReadMs(path));
  const double floorPeakMb = BenchPeakMb();
  for (int i = 0; i < 3; ++i) {
    const double t0 = BenchNow();
    mgr.OpenList(mgr.ListFile);
    tree.repaint();
    QCoreApplication::processEvents();
    openMs = std::min(openMs, (BenchNow() - t0) * 1000);
  }
  const std::string tag = songs >= 1000 ? std::to_string(songs / 1000) + "k" : std::to_string(songs);
  BenchReport("library_open_" + tag + "_ms", openMs, "ms", "plain_read_split_" + tag + "_ms", floorMs);
  if (songs < 100000)
    return 0;

  double addMs = 1e9;
  for (int i = 0; i < 3; ++i) {
    const double t0 = BenchNow();
    mgr.SaveSong(QString("/home/listener/Music/New/song %1.mp3").arg(i), "New Artist", "New Album",
                 "New Song");
    tree.repaint();
    QCoreApplication::processEvents();
    addMs = std::min(addMs, (BenchNow() - t0) * 1000);
  }
  BenchReport("library_add_" + tag + "_ms", addMs, "ms", "plain_read_split_" + tag + "_ms", floorMs);
  // Both peaks include the Qt application this process runs.
  BenchReport("library_peak_" + tag + "_mb", BenchPeakMb(), "MB", "plain_read_split_peak_" + tag + "_mb",
              floorPeakMb);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication qapp(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() == 3 && args[1] == "--songs")
    return RunSize(args[2].toInt());
  for (int songs : {1000, 10000, 100000}) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--songs", QString::number(songs)});
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
      std::fprintf(stderr, "library benchmark for %d songs failed\n", songs);
      return 1;
    }
  }
  return 0;
}
