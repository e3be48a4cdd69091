#include "convert/CliReplayGain.h"

#include <QMap>
#include <QThreadPool>
#include <cstdio>

#include "audio/LoudnessScan.h"
#include "convert/CliConvert.h"
#include "platform/base/NativePath.h"
#include "platform/tags/SongTags.h"

namespace CliReplayGain {
namespace {

void Say(FILE *to, const QString &line) {
  std::fprintf(to, "%s\n", NativePath(line).constData()); // names as their bytes
}

QString Summary(const LoudnessScan::TSong &s) {
  QString line = QString("%1: track %2, peak %3").arg(s.Path, ReplayGain::GainText(s.Values.TrackGain),
                                                      ReplayGain::PeakText(s.Values.TrackPeak));
  if (s.Values.HasAlbum())
    line += QString(", album %1, peak %2").arg(ReplayGain::GainText(s.Values.AlbumGain),
                                               ReplayGain::PeakText(s.Values.AlbumPeak));
  return line;
}

} // namespace

bool Wanted(const QStringList &args) {
  bool gain = false, to = false;
  for (const QString &a : args) {
    if (a == "--")
      break;
    gain = gain || a == "--replaygain";
    to = to || a == "--to" || a.startsWith("--to=");
  }
  return gain && !to;
}

int TagFiles(const QStringList &files, bool quiet) {
  // The albums: the songs of one folder with one album tag, in the order named.
  QMap<QPair<QString, QString>, QStringList> albums;
  QStringList singles;
  for (const QString &f : files) {
    const QString album = SongTags::ReadFile(NativePath(f)).Tags.Album;
    if (album.isEmpty())
      singles << f;
    else
      albums[{FolderOf(f), album}] << f;
  }
  int failed = 0;
  auto run = [&](const QStringList &paths, bool album) {
    std::vector<LoudnessScan::TSong> songs = LoudnessScan::Measure(paths, album);
    LoudnessScan::WriteTags(songs);
    for (const LoudnessScan::TSong &s : songs) {
      if (!s.Error.isEmpty()) {
        Say(stderr, QString("korvane-convert: %1: %2").arg(s.Path, s.Error));
        ++failed;
      } else if (!quiet) {
        Say(stdout, Summary(s));
      }
    }
  };
  for (auto it = albums.cbegin(); it != albums.cend(); ++it)
    run(it.value(), true);
  if (!singles.isEmpty())
    run(singles, false);
  return failed;
}

int Main(const QStringList &args) {
  bool recursive = false, quiet = false, positional = false;
  QStringList names;
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    if (positional || !a.startsWith('-') || a == "-") {
      names << a;
    } else if (a == "--") {
      positional = true;
    } else if (a == "--replaygain") {
    } else if (a == "-r" || a == "--recursive") {
      recursive = true;
    } else if (a == "-q" || a == "--quiet") {
      quiet = true;
    } else if ((a == "-j" || a == "--jobs") && i + 1 < args.size()) {
      bool ok = false;
      const int jobs = args[++i].toInt(&ok);
      if (!ok || jobs < 1) {
        std::fprintf(stderr, "korvane-convert: -j takes a number of jobs, not '%s'\n",
                     NativePath(args[i]).constData());
        return CliConvert::ExitUsage;
      }
      QThreadPool::globalInstance()->setMaxThreadCount(jobs);
    } else {
      std::fprintf(stderr, "korvane-convert: --replaygain takes -r, -j N and -q, not '%s'\n",
                   NativePath(a).constData());
      return CliConvert::ExitUsage;
    }
  }
  if (names.isEmpty()) {
    std::fputs("korvane-convert: --replaygain takes the songs (or with -r the folders) to tag\n",
               stderr);
    return CliConvert::ExitUsage;
  }
  QStringList files;
  int failed = 0;
  for (const CliConvert::TSource &s : CliConvert::Sources(names, recursive)) {
    if (!s.Error.isEmpty()) {
      Say(stderr, QString("korvane-convert: %1: %2").arg(s.Path, s.Error));
      ++failed;
    } else {
      files << s.Path;
    }
  }
  failed += TagFiles(files, quiet);
  return failed ? CliConvert::ExitSomeFailed : CliConvert::ExitOk;
}

} // namespace CliReplayGain
