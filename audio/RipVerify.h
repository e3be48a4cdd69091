#pragma once
// A verified rip batch: what it learns of the disc while the tracks are read
// (each track's checksums, the whole disc's CRC), the log lines that report
// it, and, once the last track is written, the database lookup and the two
// files kept beside the rip: "<disc id>.log", ending in its checksum line, and
// "<disc id>.cue". Needs no widgets: the rip job feeds it and shows its lines.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "audio/ArLookup.h"
#include "audio/BatchLog.h"
#include "platform/base/BlockWorker.h"
#include "platform/cd/AccurateRip.h"
#include "platform/cd/CdToc.h"
#include "platform/cd/RipChecksums.h"
#include "platform/tags/Tags.h"
#include "settings/RipSettings.h"

// What a batch leaves when it is done.
struct TRipReport {
  QStringList lines;  // for the progress log, after the last track
  QByteArray log;     // the log file's bytes, checksum line included
  QString cue;        // the CUE sheet
  // For the box after the rip: each ripped track's verdict in short,
  // "Track 01: Accurately ripped (confidence 7)", "Not present", "No match"
  // or "Not verified".
  QStringList summary;
};

class TRipVerify {
public:
  // disc: the table of the disc being ripped, as its listing read it.
  TRipVerify(CdAudio::TToc disc, const QString &drive, const TRipSettings &settings);
  ~TRipVerify();

  // Null when the table describes no audio disc; the rip then goes on
  // without the disc's figures.
  const std::optional<AccurateRip::TDiscId> &Id() const { return id_; }
  // The batch's opening lines, for the job to log first: the drive, the
  // settings used, a hidden track.
  QStringList HeaderLines() const;
  // What the disc's titles give the rip: each track's tags, by its number,
  // for the CUE sheet, the album that names the log and CUE sheet, and the
  // lines on where the titles and the cover came from, logged after the settings.
  void SetTrackTags(int number, const TTags &tags) { tags_[number] = tags; }
  void SetTitlesLines(const QStringList &lines) { titlesLines_ = lines; }
  // The file the hidden track is ripped to, for the CUE sheet: track 1's
  // INDEX 00 lies in it.
  void SetHiddenFile(const QString &file) { hiddenFile_ = file; }
  // The log's and CUE sheet's name, less the extension: the album's, fit for
  // a file name, else the AccurateRip disc ID's ("disc" without one).
  static QString FilesName(const QString &album, const std::optional<AccurateRip::TDiscId> &id);
  QString FilesName() const;
  // Whether the log or the CUE sheet is already in folder.
  bool SideFilesExist(const QString &folder) const;

  // One read of a track, by its number on the disc: the copy (written) or,
  // with test and copy, the test before it. Add takes the samples in order
  // and sums them on a thread of its own; EndTrack waits for the sums.
  // False for a number that is no audio track of the disc.
  bool BeginTrack(int number, const QString &file, bool test = false);
  void Add(const int16_t *samples, qint64 frames);
  // The read's log lines: after a copy, with test and copy the line comparing
  // the two CRC32s, then the checksum line; the track's verdict is to have its
  // slot in the batch's log right after them. None after a test read.
  QStringList EndTrack();
  // Whether the disc has an audio track of that number.
  bool HasTrack(int number) const { return AudioIndex(number) >= 0; }
  // The CRC32 of the read so far (waits for the sums); 0 outside a read.
  quint32 Crc32();
  // After a copy with test and copy: whether the two reads differed.
  bool TestAndCopyDiffer() const { return differ_; }

  // After the batch: looks the disc up (see LookUpDisc), then gives the
  // verdicts and the disc's lines for the progress log, and the files'
  // contents. batch: every line the batch logged, the opening lines first,
  // with a slot for each ripped track's verdict in the order ripped.
  // cancelled: see LookUpDisc.
  TRipReport Finish(const TBatchLog &batch, const QString &cacheFolder,
                    const QString &baseUrl, int timeoutMs = ArTimeoutMs,
                    const std::function<bool()> &cancelled = {});
  // Writes "<disc id>.log" and "<disc id>.cue" into folder, each replaced
  // whole; false, with why, when either cannot be written.
  bool WriteFiles(const TRipReport &report, const QString &folder, QString *why) const;

  static QString Hex(quint32 v); // eight upper-case digits
  static QString ChecksumLine(const RipChecksums::TTrackChecksums &sums);

private:
  struct TDone {
    int number, audioIndex;
    QString file;
    quint32 v1, v2, crc32;
  };
  int AudioIndex(int number) const; // from 0 among the audio tracks; -1 when none
  QStringList TocLines() const;     // the disc's table, a line a track
  qint64 FirstPregap() const;       // sectors before the first track's INDEX 01
  qint64 TrackFirstFrame(int audioIndex) const;

  CdAudio::TToc disc_;
  QString drive_;
  std::map<int, TTags> tags_;
  QDateTime started_;
  int peak_ = 0; // the read's largest sample, 0..32768; the worker's while it runs
  QStringList titlesLines_;
  QString hiddenFile_;
  TRipSettings settings_;
  std::optional<AccurateRip::TDiscId> id_;
  std::vector<int> audio_; // indices into disc_.tracks of the audio tracks
  qint64 discFrames_ = 0;  // one past the last audio track's last frame

  std::unique_ptr<RipChecksums::TTrackChecksums> sums_;
  int current_ = -1;
  QString file_;
  bool test_ = false, differ_ = false;
  std::optional<quint32> testCrc_;
  std::vector<TDone> done_;

  RipChecksums::TDiscCrc discCrc_{0};
  int nextInOrder_ = 0; // the whole-disc CRC holds while tracks come in disc order

  // Takes the sums off the reading thread: it works on sums_, which changes
  // only while it is drained. Last, so it ends first.
  std::unique_ptr<TBlockWorker> worker_;
};
