// The command-line converter on every core: a batch of one-minute WAVs to MP3
// at 256 kbit/s with one job per core against one job, and against lame run
// through xargs on as many cores, in the same run.
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "BenchReport.h"

namespace {
// Seconds of one run of cmd, or -1 when it fails. The commands overwrite
// their outputs, so every run does the whole work.
double Seconds(const std::string &cmd) {
  const double t0 = BenchNow();
  return BenchRun(cmd) ? BenchNow() - t0 : -1;
}
} // namespace

int main() {
  const int cores = QThread::idealThreadCount();
  const std::string cores_s = std::to_string(cores);
  QTemporaryDir dir;
  const std::string d = dir.path().toStdString();
  // A tone on the left and pink noise on the right keep the encoder busy as music does;
  // each file its own seed, so no two are alike.
  for (const char *sub : {"/in", "/many", "/one", "/lame"})
    QDir().mkpath(QString::fromStdString(d + sub));
  for (int i = 0; i < 2 * cores; ++i)
    if (!BenchRun("sox -q -R -n -r 44100 -b 16 -c 2 '" + d + "/in/w" + std::to_string(i) +
             ".wav' synth 60 sine " + std::to_string(300 + 7 * i) + " pinknoise vol 0.5")) {
      std::fprintf(stderr, "bench_cli: needs sox to make its files\n");
      return 1;
    }
  const std::string convert = std::string(KORVANE_CONVERT) + " -q --force --bitrate 256 ";
  const std::string in = "'" + d + "/in/'*.wav";
  const std::string manyCmd = convert + "-j " + cores_s + " -o '" + d + "/many' " + in;
  const std::string lameCmd = "cd '" + d + "/in' && ls *.wav | xargs -P " + cores_s +
                              " -I{} lame --quiet -b 256 {} '" + d + "/lame/{}.mp3'";
  bool ran = true;
  const auto [lame, many] = BenchBestOfEach(3, [&] { ran = BenchRun(lameCmd) && ran; },
                                            [&] { ran = BenchRun(manyCmd) && ran; });
  const double one = Seconds(convert + "-j 1 -o '" + d + "/one' " + in);
  if (!ran || one <= 0) {
    std::fprintf(stderr, "bench_cli: a run failed (korvane-convert or lame)\n");
    return 1;
  }
  BenchReport("cli_parallel_speedup", one / many, "x", "cores", cores);
  BenchReport("cli_vs_lame_xargs_s", many, "s", "lame -b 256 via xargs -P cores", lame);
  return 0;
}
