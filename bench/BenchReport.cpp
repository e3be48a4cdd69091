#include "BenchReport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

void BenchReport(const std::string &name, double value, const std::string &unit,
                 const std::string &refName, double refValue) {
  std::printf("%-28s %12.3f %-4s   ref %-28s %12.3f\n", name.c_str(), value, unit.c_str(),
              refName.c_str(), refValue);
  std::fflush(stdout);
  if (const char *out = std::getenv("KORVANE_BENCH_OUT")) {
    if (FILE *f = std::fopen(out, "a")) {
      std::fprintf(f,
                   "{\"name\": \"%s\", \"value\": %.6g, \"unit\": \"%s\", \"ref_name\": \"%s\", "
                   "\"ref_value\": %.6g}\n",
                   name.c_str(), value, unit.c_str(), refName.c_str(), refValue);
      std::fclose(f);
    }
  }
}

double BenchNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double BenchPeakMb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_maxrss) / 1024.0;
}

bool BenchRun(const std::string &cmd) { return std::system(cmd.c_str()) == 0; }

bool BenchMusic(const std::string &path, int seconds, int rateHz, int bits) {
  return BenchRun("sox -q -n -r " + std::to_string(rateHz) + " -b " + std::to_string(bits) +
                  " -c 2 '" + path + "' synth " + std::to_string(seconds) +
                  " sine 440 pinknoise vol 0.5");
}

bool BenchMp3(const std::string &wav, const std::string &mp3, int kbps) {
  return BenchRun("lame --quiet -b " + std::to_string(kbps) + " '" + wav + "' '" + mp3 + "'");
}

void BenchHeadless() {
  if (!std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "korvane-none", 1);
}
