#pragma once
// Small BIN/CUE disc images made by the tests: a few seconds of known samples
// per audio track, data tracks filled with a byte pattern. The samples are a
// tone with noise, so the verifier has something to compare.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

#include "AudioFixtures.h"
#include "EngineModules.h"
#include "TestHelpers.h"

struct TDiscTrack {
  int sectors;
  bool audio = true;
};

// The image's tracks are numbered from 1 in the order given. The disc is
// "Test Disc" by "Test Band", catalogue 0614427902828; audio track n is
// "Song n", ISRC GBAAA000000n.
struct TDiscImage {
  // Writes dir/name.bin and dir/name.cue.
  TDiscImage(const QString &dir, const QString &name, const std::vector<TDiscTrack> &tracks);
  QString cue, bin;
  std::vector<QByteArray> trackBytes; // each track's bytes as the BIN holds them
  QString Root() const { return cue + "/"; }
  // Cuts the BIN after `sectors` sectors, as a damaged copy would be.
  void TruncateBin(int sectors) const;
};

// Lists the images as drives for the modules created while it lives.
struct TCdImagesEnv {
  explicit TCdImagesEnv(const QStringList &cues);
  ~TCdImagesEnv();
};

// The index of the first image drive: hardware drives come first.
int FirstImageDrive(int images);

// A track's worth of samples as a BIN holds them: a tone (its pitch set by
// `tone`) with noise, 16-bit little-endian stereo.
QByteArray CdSamples(int sectors, int tone);
// A WAV file of 16-bit stereo 44100 Hz samples.
QByteArray WavOf(const QByteArray &samples);

quint32 Crc32(const QByteArray &bytes);
// The log's text for a CRC32: eight upper-case hex digits.
QString CrcText(quint32 crc);

// The modules over a temporary folder, with scripted prompts, the silent
// device and a disc image of two audio tracks (2 and 3 seconds) and a data
// track listed as the last drive. Modules: TTestModules (every module) or
// TEngineModules (the engine's, no main window).
template <class Modules> class TCdModulesTestOf : public ::testing::Test {
protected:
  TSilentAudio silent;
  TScriptedPrompts prompts;
  QTemporaryDir dir;
  TDiscImage disc{dir.path(), "disc", {{150}, {225}, {40, false}}};
  TCdImagesEnv env{{disc.cue}};
  Modules modules; // scans the drives, so after the images
  int drive = FirstImageDrive(1);
};
// The ripper's dialog needs the main window; the rip itself does not.
using CdModulesTest = TCdModulesTestOf<TTestModules>;
using CdEngineModulesTest = TCdModulesTestOf<TEngineModules>;
