#pragma once
// Small BIN/CUE disc images made by the tests: a few seconds of known samples
// per audio track, data tracks filled with a byte pattern. The samples are a
// tone with noise, so the verifier has something to compare.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

struct TDiscTrack {
  int sectors;
  bool audio = true;
};

// The image's tracks are numbered from 1 in the order given.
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

quint32 Crc32(const QByteArray &bytes);
