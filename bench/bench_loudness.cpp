// Loudness: 50 generated 30-second WAVs measured and tagged with ReplayGain
// as one album, against the common command-line tagger on copies of the same
// files in the same run.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchReport.h"
#include "audio/LoudnessScan.h"
#include "platform/audio/AudioLib.h"

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (QStandardPaths::findExecutable("loudgain").isEmpty()) {
    std::fprintf(stderr, "bench_loudness: needs loudgain\n");
    return 0;
  }
  QTemporaryDir dir;
  QDir().mkpath(dir.path() + "/ours");
  QDir().mkpath(dir.path() + "/ref");
  QStringList ours;
  std::string refs;
  for (int i = 0; i < 50; ++i) {
    const QString name = QString("/song%1.wav").arg(i, 2, 10, QChar('0'));
    const std::string mine = (dir.path() + "/ours" + name).toStdString();
    // Each song a little louder than the last, so the album's gain differs from its songs'.
    if (!BenchRun("sox -q -n -r 44100 -b 16 -c 2 '" + mine + "' synth 30 sine " +
                  std::to_string(220 + 10 * i) + " pinknoise vol " + std::to_string(0.2 + 0.01 * i)) ||
        !QFile::copy(dir.path() + "/ours" + name, dir.path() + "/ref" + name)) {
      std::fprintf(stderr, "bench_loudness: needs sox to make its files\n");
      return 1;
    }
    ours << QString::fromStdString(mine);
    refs += " '" + (dir.path() + "/ref" + name).toStdString() + "'";
  }
  bool tagged = true;
  const auto [mine, theirs] = BenchBestOfEach(
      2,
      [&] {
        std::vector<LoudnessScan::TSong> songs = LoudnessScan::Measure(ours, true);
        LoudnessScan::WriteTags(songs);
        for (const LoudnessScan::TSong &s : songs)
          tagged = tagged && s.Error.isEmpty();
      },
      [&] { BenchRun("loudgain -q -a -k -s e" + refs + " >/dev/null 2>&1"); });
  if (!tagged) {
    std::fprintf(stderr, "bench_loudness: a song was not tagged\n");
    return 1;
  }
  // Target: at most the reference's time.
  BenchReport("loudness_scan_s", mine, "s", "loudgain -a -k -s e", theirs);
  return 0;
}
