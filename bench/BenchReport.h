#pragma once
// Benchmark figures: printed as a table row and appended, one JSON object per
// line, to the file named by KORVANE_BENCH_OUT; bench/run.sh gathers them.
#include <string>

void BenchReport(const std::string &name, double value, const std::string &unit,
                 const std::string &refName, double refValue);

// Wall-clock seconds since an arbitrary start.
double BenchNow();
// Peak resident memory of this process, MB.
double BenchPeakMb();
