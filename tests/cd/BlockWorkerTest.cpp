// The rip's checksum worker: every block reaches the function whole and in
// order, also when the caller reuses its buffer at once and runs far ahead,
// and Drain returns only once all of them have.
#include <gtest/gtest.h>
#include <vector>

#include "platform/base/BlockWorker.h"

namespace {

TEST(BlockWorker, EveryBlockArrivesWholeAndInOrderBeforeDrainReturns) {
  std::vector<int16_t> seen;
  TBlockWorker worker([&](const int16_t *s, qint64 frames) {
    seen.insert(seen.end(), s, s + frames * 2);
  });
  std::vector<int16_t> buffer(2 * 100), expected;
  for (int round = 0; round < 3; ++round) {
    for (int block = 0; block < 200; ++block) { // far more than the worker holds
      const qint64 frames = 1 + block % 100;
      for (qint64 i = 0; i < frames * 2; ++i)
        buffer[size_t(i)] = int16_t(round * 10000 + block * 7 + i);
      expected.insert(expected.end(), buffer.begin(), buffer.begin() + frames * 2);
      worker.Add(buffer.data(), frames);
      std::fill(buffer.begin(), buffer.end(), int16_t(-1)); // reused at once
    }
    worker.Add(buffer.data(), 0); // nothing to add
    worker.Drain();
    ASSERT_EQ(seen, expected) << "round " << round;
  }
}

} // namespace
