#pragma once
// Benchmark figures: printed as a table row and appended, one JSON object per
// line, to the file named by KORVANE_BENCH_OUT; bench/run.sh gathers them.
#include <algorithm>
#include <string>
#include <utility>

void BenchReport(const std::string &name, double value, const std::string &unit,
                 const std::string &refName, double refValue);

// Wall-clock seconds since an arbitrary start.
double BenchNow();
// Peak resident memory of this process, MB.
double BenchPeakMb();

// Runs a shell command; true when it succeeds.
bool BenchRun(const std::string &cmd);
// Writes `seconds` of a tone on the left and pink noise on the right as a
// stereo WAV: the noise keeps an MP3 encoder busy at the full bit rate, as
// music does. Needs sox.
bool BenchMusic(const std::string &path, int seconds, int rateHz = 44100, int bits = 16);
// Encodes a WAV into an MP3 at kbps kbit/s with the lame tool, as a file to
// read. Needs lame.
bool BenchMp3(const std::string &wav, const std::string &mp3, int kbps);
// Offscreen windows and the silent device, on any machine; before the
// application object is made.
void BenchHeadless();

// Best seconds of each of two tasks over `rounds` rounds, taking turns, so a
// load that comes and goes on the machine weighs on both alike.
template <class F, class G> std::pair<double, double> BenchBestOfEach(int rounds, F f, G g) {
  double bf = 1e9, bg = 1e9;
  for (int i = 0; i < rounds; ++i) {
    double t0 = BenchNow();
    f();
    bf = std::min(bf, BenchNow() - t0);
    t0 = BenchNow();
    g();
    bg = std::min(bg, BenchNow() - t0);
  }
  return {bf, bg};
}
