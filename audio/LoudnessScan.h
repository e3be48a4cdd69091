#pragma once
// Songs measured for loudness and tagged with ReplayGain 2.0: each song as it
// plays (decoded by the audio layer), on every core; an album's gain from its
// songs measured together, its peak the highest of theirs.
#include <QString>
#include <QStringList>
#include <atomic>
#include <cmath>
#include <vector>

#include "platform/tags/ReplayGainTags.h"

namespace LoudnessScan {

struct TSong {
  QString Path;
  QString Error; // set: not measured or not tagged, and why
  double Lufs = -HUGE_VAL, TruePeak = 0;
  ReplayGain::TValues Values; // what is written: track, and album where asked
};

// Measures `paths`. As one album (album values on every song) when `album`
// is set, else each on its own (track values only). A set `cancel` stops
// the songs not yet measured, which get an Error.
std::vector<TSong> Measure(const QStringList &paths, bool album,
                           const std::atomic<bool> *cancel = nullptr);
// Writes the values of each song that has them into its file; a file that
// cannot be written gets an Error and is left as it was.
void WriteTags(std::vector<TSong> &songs);

} // namespace LoudnessScan
