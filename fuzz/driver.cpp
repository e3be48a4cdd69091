// libFuzzer driver for the target KORVANE_FUZZ_TARGET names.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/targets/FuzzTargets.h"

namespace {
TFuzzRun run = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  // The readers run as in the program, under an application object (file
  // names, plugins); no window is ever made.
  static QCoreApplication app(*argc, *argv);
  for (const TFuzzTarget &t : kFuzzTargets)
    if (std::strcmp(t.name, KORVANE_FUZZ_TARGET) == 0)
      run = t.run;
  if (!run) {
    std::fprintf(stderr, "no fuzz target %s\n", KORVANE_FUZZ_TARGET);
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  run(data, size);
  return 0;
}
