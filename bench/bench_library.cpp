// The music library at the sizes real collections reach: opening and showing
// a generated library, adding and deleting one song, the peak memory, the
// add and edit dialogs with many artists, and the real program's start with a
// large library. Each measurement runs in a child process of its own, so its
// peak memory is its own.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QListView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchLibrary.h"
#include "BenchReport.h"
#include "library/Addlist.h"
#include "library/Listedit.h"
#include "library/Playlist.h"
#include "library/TreeFind.h"
#include "platform/desktop/InstanceGuard.h"
#include "settings/Regdata.h"

namespace {

// One operation until the view has been painted, ms.
template <class F> double Time(QWidget &view, F op) {
  const double t0 = BenchNow();
  op();
  view.repaint();
  QCoreApplication::processEvents();
  return (BenchNow() - t0) * 1000;
}

QString Tag(int songs) {
  return songs >= 1000000 ? QString("%1m").arg(songs / 1000000)
         : songs >= 1000  ? QString("%1k").arg(songs / 1000)
                          : QString::number(songs);
}

// artists x 5 albums x 10 titles, sections in random order, written in
// pieces so that making the file costs the measuring process no memory.
bool WriteLibrary(const QString &path, int songs, int albumsPerArtist = 5, int titlesPerAlbum = 10) {
  struct Rec {
    int artist, album, title;
  };
  std::vector<Rec> recs;
  recs.reserve(size_t(songs));
  for (int a = 0; a < songs / (albumsPerArtist * titlesPerAlbum); ++a)
    for (int b = 0; b < albumsPerArtist; ++b)
      for (int t = 0; t < titlesPerAlbum; ++t)
        recs.push_back({a, b, t});
  std::mt19937 rng(1234);
  std::shuffle(recs.begin(), recs.end(), rng);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  std::string out;
  char buf[512];
  for (const Rec &r : recs) {
    // Every record as an import writes it: a track, a disc, a year and a
    // length; a tenth of the artists' albums under an album artist.
    int n = std::snprintf(buf, sizeof buf,
                          "[/home/listener/Music/Artist %04d/Album %d/Title %02d.mp3]\r\nArtist=Artist %04d\r\n"
                          "Album=Album %d\r\nTitle=Title %02d\r\nTrack=%d\r\nDisc=%d\r\n",
                          r.artist, r.album + 1, r.title + 1, r.artist, r.album + 1, r.title + 1, titlesPerAlbum - r.title,
                          1 + r.title % 2);
    if (r.artist % 10 == 0)
      n += std::snprintf(buf + n, sizeof buf - size_t(n), "AlbumArtist=Compilation %04d\r\n", r.artist / 10);
    std::snprintf(buf + n, sizeof buf - size_t(n), "Year=%d\r\nLength=%d\r\n\r\n", 1960 + r.artist % 60,
                  120 + (r.artist * 7 + r.title * 13) % 300);
    out += buf;
    if (out.size() > (1 << 20)) {
      f.write(out.data(), qint64(out.size()));
      out.clear();
    }
  }
  f.write(out.data(), qint64(out.size()));
  return f.error() == QFileDevice::NoError;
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

// The floor of one file, best of three, and this process's peak memory, on
// standard output for the parent: they are the references of the figures.
int RunFloor(const QString &path) {
  double floorMs = 1e9;
  for (int i = 0; i < 3; ++i)
    floorMs = std::min(floorMs, PlainReadMs(path.toStdString()));
  std::printf("%.6f %.6f\n", floorMs, BenchPeakMb());
  return 0;
}

// Opens the library at path (best of runs), then adds and deletes one song.
// The floor figures come from another process, given here as references.
int RunSize(const QString &path, int songs, double floorMs, int runs) {
  TBenchLibrary b;
  b.mgr.ListFile = path;
  double openMs = 1e9;
  for (int i = 0; i < runs; ++i)
    openMs = std::min(openMs, b.Time([&] { b.mgr.OpenList(path); }));
  const std::string tag = Tag(songs).toStdString(), floorName = "plain_read_split_" + tag + "_ms";
  BenchReport("library_open_" + tag + "_ms", openMs, "ms", floorName, floorMs);
  if (songs < 100000)
    return 0;

  double addMs = 1e9, deleteMs = 1e9;
  for (int i = 0; i < 3; ++i)
    addMs = std::min(addMs, b.Time([&] {
      b.mgr.SaveSong(QString("/home/listener/Music/New/song %1.mp3").arg(i), "New Artist", "New Album",
                     "New Song");
    }));
  for (int i = 0; i < 3; ++i)
    deleteMs = std::min(deleteMs, b.Time([&] {
      b.mgr.DeleteSong(QString("/home/listener/Music/Artist %1/Album 3/Title 07.mp3").arg(i * 7, 4, 10, QChar('0')));
    }));
  BenchReport("library_add_" + tag + "_ms", addMs, "ms", floorName, floorMs);
  BenchReport("library_delete_" + tag + "_ms", deleteMs, "ms", floorName, floorMs);
  // Both peaks include the Qt application its process runs.
  BenchReport("library_peak_" + tag + "_mb", BenchPeakMb(), "MB", "plain_read_split_peak_" + tag + "_mb",
              qEnvironmentVariable("KORVANE_BENCH_FLOOR_PEAK").toDouble());
  return 0;
}

// Finding in the tree of the library at path: the worst keystroke of a query
// typed one character at a time (its refilter until the list's first screen
// is painted; the list lays out its further rows in idle time),
// and the index made when the find first opens. The reference: one plain
// scan of every title for one word, on one core.
int RunFilter(const QString &path, int songs) {
  TBenchLibrary b;
  b.mgr.ListFile = path;
  b.mgr.OpenList(path);
  QListView view;
  SetUpFindList(&view);
  TTreeFindModel model;
  view.setModel(&model);
  view.resize(720, 400);
  view.show();
  TTreeFind find;
  const double indexMs = b.Time([&] { find.Index(&b.tree); });
  QStringList titles;
  for (QTreeWidgetItemIterator it(&b.tree); *it; ++it)
    if ((*it)->type() == TSongNode::NodeType)
      titles << FoldForFind(static_cast<const TSongNode *>(*it)->Title);
  double scanMs = 1e9;
  for (int i = 0; i < 3; ++i) {
    const double t0 = BenchNow();
    qsizetype hits = 0;
    for (const QString &t : titles)
      hits += t.contains(QStringLiteral("07"));
    scanMs = std::min(scanMs, (BenchNow() - t0) * 1000);
    if (hits == 0)
      std::fprintf(stderr, "no title found\n");
  }
  double worst = 0;
  QString typed;
  // The first keystrokes match nearly every song, the last few a handful.
  for (const QChar c : QStringLiteral("title 07 album 3 artist 0042")) {
    typed += c;
    worst = std::max(worst, Time(view, [&] { model.Show(&find.Filter(typed)); }));
  }
  const std::string tag = Tag(songs).toStdString();
  BenchReport("filter_" + tag + "_ms", worst, "ms", "plain_title_scan_" + tag + "_ms", scanMs);
  BenchReport("filter_index_" + tag + "_ms", indexMs, "ms", "plain_title_scan_" + tag + "_ms", scanMs);
  return 0;
}

// The add and edit dialogs over a library of one song per artist: the slower
// of the two, from the command until the dialog is shown.
double DialogOpenMs(TBenchLibrary &b, const QString &someSong) {
  double worst = 0;
  for (int which = 0; which < 2; ++which) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
      const double t0 = BenchNow();
      QTimer::singleShot(0, [&] {
        if (QWidget *d = QApplication::activeModalWidget()) {
          best = std::min(best, (BenchNow() - t0) * 1000);
          static_cast<QDialog *>(d)->reject();
        }
      });
      if (which == 0)
        b.mgr.AddSongs();
      else
        b.mgr.EditItem(someSong);
    }
    worst = std::max(worst, best);
  }
  return worst;
}

int RunDialogs(int artists) {
  TBenchLibrary empty;
  empty.mgr.OpenList(empty.mgr.ListFile);
  empty.mgr.SaveSong("/m/one.mp3", "Artist", "Album", "Title");
  const double emptyMs = DialogOpenMs(empty, "/m/one.mp3");
  TBenchLibrary big;
  if (!WriteLibrary(big.mgr.ListFile, artists, 1, 1))
    return 1;
  big.mgr.OpenList(big.mgr.ListFile);
  const double bigMs = DialogOpenMs(big, "/home/listener/Music/Artist 0007/Album 1/Title 01.mp3");
  BenchReport("dialog_open_" + Tag(artists).toStdString() + "_artists_ms", bigMs, "ms",
              "dialog_open_1_artist_ms", emptyMs);
  return 0;
}

// The real program, offscreen, from its start until its event loop answers a
// hand-over: by then its window is shown with the tree filled.
double StartupMs(const QString &programDir, const QString &runtimeDir) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtimeDir);
  env.insert("XDG_CONFIG_HOME", programDir + "/config");
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const double t0 = BenchNow();
  p.start(programDir + "/korvane", {});
  if (!p.waitForStarted())
    return -1;
  // A tag the window ignores: only the answer counts.
  while (!TInstanceGuard::SendToFirst(true, QByteArray(), 0)) {
    if (p.state() != QProcess::Running || BenchNow() - t0 > 60)
      return -1;
    QThread::usleep(500);
  }
  const double ms = (BenchNow() - t0) * 1000;
  p.kill();
  p.waitForFinished();
  return ms;
}

int RunStartup(int songs) {
  const QString built = QCoreApplication::applicationDirPath() + "/../korvane";
  QTemporaryDir dir, runtime;
  QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  // A program folder of its own: the library lives beside the executable.
  const QString emptyDir = dir.path() + "/empty", fullDir = dir.path() + "/full";
  for (const QString &d : {emptyDir, fullDir}) {
    QDir().mkpath(d);
    if (!QFile::copy(built + "/korvane", d + "/korvane"))
      return 1;
    QFile::link(QDir(built + "/Skins").absolutePath(), d + "/Skins");
    if (QFileInfo::exists(built + "/help"))
      QFile::link(QDir(built + "/help").absolutePath(), d + "/help");
  }
  if (!WriteLibrary(fullDir + "/deflist.dat", songs))
    return 1;
  // The best of several starts of each, taken in turns: on a shared machine
  // one start in a few is held up, and a figure made of two such would say
  // more of the machine than of the program.
  double emptyMs = 1e9, fullMs = 1e9;
  for (int i = 0; i < 9; ++i) {
    const double e = StartupMs(emptyDir, runtime.path()), f = StartupMs(fullDir, runtime.path());
    if (e < 0 || f < 0) {
      std::fprintf(stderr, "the program did not start\n");
      return 1;
    }
    emptyMs = std::min(emptyMs, e);
    fullMs = std::min(fullMs, f);
  }
  BenchReport("startup_" + Tag(songs).toStdString() + "_ms", fullMs, "ms", "startup_empty_ms", emptyMs);
  return 0;
}

// Runs this program again with args; its figures go to the same report. The
// child's standard output goes to out when given, else to ours.
bool Child(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
           QByteArray *out = nullptr) {
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(out ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(), args);
  if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
    std::fprintf(stderr, "library benchmark %s failed\n", qPrintable(args.join(' ')));
    return false;
  }
  if (out)
    *out = child.readAllStandardOutput();
  return true;
}

} // namespace

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication qapp(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() == 3 && args[1] == "--floor")
    return RunFloor(args[2]);
  if (args.size() == 6 && args[1] == "--open")
    return RunSize(args[2], args[3].toInt(), args[4].toDouble(), args[5].toInt());
  if (args.size() == 3 && args[1] == "--dialogs")
    return RunDialogs(args[2].toInt());
  if (args.size() == 4 && args[1] == "--filter")
    return RunFilter(args[2], args[3].toInt());
  if (args.size() == 3 && args[1] == "--startup")
    return RunStartup(args[2].toInt());

  QTemporaryDir work;
  for (int songs : {1000, 10000, 100000, 1000000}) {
    const QString file = work.path() + "/deflist.dat";
    QByteArray floor;
    if (!WriteLibrary(file, songs) || !Child({"--floor", file}, QProcessEnvironment::systemEnvironment(), &floor))
      return 1;
    const QList<QByteArray> f = floor.trimmed().split(' ');
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVANE_BENCH_FLOOR_PEAK", QString::fromLatin1(f.value(1)));
    if (!Child({"--open", file, QString::number(songs), QString::fromLatin1(f.value(0)),
                songs >= 1000000 ? "2" : "3"},
               env))
      return 1;
    if (songs == 1000000 && !Child({"--filter", file, QString::number(songs)}))
      return 1;
  }
  if (!Child({"--dialogs", "100000"}) || !Child({"--startup", "100000"}))
    return 1;
  return 0;
}
