#include "audio/RipVerify.h"

#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <cstdlib>
#include <QFile>
#include <QFileInfo>

#include "audio/RipCueSheet.h"
#include "platform/base/SafeFile.h"
#include "platform/cd/LogSeal.h"
#include "settings/RipNaming.h"

using namespace RipChecksums;

TRipVerify::TRipVerify(CdAudio::TToc disc, const QString &drive, const TRipSettings &settings)
    : disc_(std::move(disc)), drive_(drive), started_(QDateTime::currentDateTime()),
      settings_(settings), id_(AccurateRip::DiscId(disc_)) {
  for (size_t i = 0; i < disc_.tracks.size(); ++i)
    if (disc_.tracks[i].audio) {
      audio_.push_back(int(i));
      discFrames_ = qint64(disc_.tracks[i].End()) * SectorFrames;
    }
  qint64 audioFrames = 0;
  for (int i : audio_)
    audioFrames += disc_.tracks[size_t(i)].length * SectorFrames;
  discCrc_ = TDiscCrc(audioFrames);
  worker_ = std::make_unique<TBlockWorker>([this](const int16_t *samples, qint64 frames) {
    sums_->Add(samples, frames);
    for (qint64 i = 0; i < frames * 2; ++i)
      peak_ = std::max(peak_, std::abs(int(samples[i])));
  });
}

TRipVerify::~TRipVerify() = default;

QString TRipVerify::Hex(quint32 v) { return QString("%1").arg(v, 8, 16, QChar('0')).toUpper(); }

QString TRipVerify::ChecksumLine(const TTrackChecksums &sums) {
  return " AccurateRip v1: " + Hex(sums.ArV1()) + "  v2: " + Hex(sums.ArV2()) +
         "  CRC450: " + Hex(sums.Crc450());
}

QStringList TRipVerify::HeaderLines() const {
  QStringList lines{QString("Korvane %1, rip of %2")
                        .arg(KORVANE_VERSION, started_.toString("yyyy-MM-dd hh:mm:ss t")),
                    "Drive: " + drive_,
                    QString("Read offset: %1 samples").arg(settings_.ReadOffset),
                    QString("Test and copy: ") + (settings_.TestAndCopy ? "on" : "off")};
  if (FirstPregap() > HiddenTrackSectors)
    lines << "Hidden track before track 1: " + CueTime(FirstPregap()) + " (mm:ss:ff), " +
                 (hiddenFile_.isEmpty() ? "not ripped" : "ripped as track 00");
  for (const QString &line : titlesLines_)
    lines << line.trimmed();
  return lines << TocLines();
}

QStringList TRipVerify::TocLines() const {
  // The table the secure rippers' logs share, times in mm:ss:ff.
  QStringList lines{"Table of contents:", "  Track |  Start   |  Length  |   End    | Start sector | End sector"};
  for (const CdAudio::TTocTrack &t : disc_.tracks) {
    const int end = t.End() - 1;
    lines << QString("  %1 | %2 | %3 | %4 | %5 | %6%7")
                 .arg(t.number, 5)
                 .arg(CueTime(t.start), CueTime(t.length), CueTime(end))
                 .arg(t.start, 12)
                 .arg(end, 10)
                 .arg(t.audio ? "" : "  (data)");
  }
  return lines;
}

QString TRipVerify::FilesName(const QString &album, const std::optional<AccurateRip::TDiscId> &id) {
  if (!album.trimmed().isEmpty())
    return FitFileName(album, ".cue").chopped(4); // room for the longer extension
  return id ? id->Text() : QString("disc");
}

QString TRipVerify::FilesName() const {
  return FilesName(tags_.empty() ? QString() : tags_.begin()->second.Album, id_);
}

bool TRipVerify::SideFilesExist(const QString &folder) const {
  const QDir dir(folder);
  return QFileInfo::exists(dir.filePath(FilesName() + ".log")) ||
         QFileInfo::exists(dir.filePath(FilesName() + ".cue"));
}

qint64 TRipVerify::FirstPregap() const {
  if (disc_.tracks.empty())
    return 0;
  // A drive may not tell the pre-gap; a first track that starts after the
  // disc's first sector has one all the same.
  const CdAudio::TTocTrack &t = disc_.tracks.front();
  return std::max(t.pregap, t.start);
}

int TRipVerify::AudioIndex(int number) const {
  for (size_t i = 0; i < audio_.size(); ++i)
    if (disc_.tracks[size_t(audio_[i])].number == number)
      return int(i);
  return -1;
}

qint64 TRipVerify::TrackFirstFrame(int audioIndex) const {
  return qint64(disc_.tracks[size_t(audio_[size_t(audioIndex)])].start) * SectorFrames;
}

bool TRipVerify::BeginTrack(int number, const QString &file, bool test) {
  worker_->Drain();
  current_ = AudioIndex(number);
  sums_.reset();
  peak_ = 0;
  if (current_ < 0)
    return false;
  const qint64 frames = disc_.tracks[size_t(audio_[size_t(current_)])].length * SectorFrames;
  qint64 before = 0; // frames of the disc's audio before the track
  for (int i = 0; i < current_; ++i)
    before += disc_.tracks[size_t(audio_[size_t(i)])].length * SectorFrames;
  sums_ = std::make_unique<TTrackChecksums>(frames, current_ == 0,
                                            current_ + 1 == int(audio_.size()),
                                            test ? TDiscPart{} : discCrc_.Part(before));
  file_ = file;
  test_ = test;
  if (!test) {
    if (nextInOrder_ == current_)
      ++nextInOrder_;
    else
      nextInOrder_ = -1;
  }
  return true;
}

void TRipVerify::Add(const int16_t *samples, qint64 frames) {
  if (sums_)
    worker_->Add(samples, frames);
}

quint32 TRipVerify::Crc32() {
  worker_->Drain();
  return sums_ ? sums_->Crc32() : 0;
}

QStringList TRipVerify::EndTrack() {
  worker_->Drain();
  QStringList lines;
  if (!sums_)
    return lines;
  if (test_) {
    testCrc_ = sums_->Crc32();
    sums_.reset();
    return lines;
  }
  differ_ = false;
  if (testCrc_) {
    differ_ = *testCrc_ != sums_->Crc32();
    lines << " Test CRC32: " + Hex(*testCrc_) + "  Copy CRC32: " + Hex(sums_->Crc32()) +
                 (differ_ ? "  TEST AND COPY DIFFER: the track read differently twice"
                          : "  test and copy match");
  }
  lines << QString(" Peak level: %1 %").arg(peak_ * 100.0 / 32768, 0, 'f', 1);
  lines << ChecksumLine(*sums_); // last, so that the verdict can follow it
  if (nextInOrder_ > 0)
    discCrc_.Add(*sums_);
  testCrc_.reset();
  const CdAudio::TTocTrack &t = disc_.tracks[size_t(audio_[size_t(current_)])];
  done_.push_back({t.number, current_, file_, sums_->ArV1(), sums_->ArV2(), sums_->Crc32()});
  sums_.reset();
  return lines;
}

TRipReport TRipVerify::Finish(const TBatchLog &batch, const QString &cacheFolder,
                              const QString &baseUrl, int timeoutMs,
                              const std::function<bool()> &cancelled) {
  TRipReport r;
  QStringList verdicts; // one a ripped track, in the order ripped
  QStringList discLines;
  int accurate = 0;
  if (id_ && !done_.empty()) {
    const TArLookup lookup = LookUpDisc(*id_, cacheFolder, baseUrl, timeoutMs, cancelled);
    const QString problem = lookup.ProblemText();
    for (const TDone &d : done_) {
      // The database lists a disc's tracks by number, a data track first
      // among them too.
      const int entry = d.number - disc_.tracks.front().number;
      const AccurateRip::TVerdict v = lookup.Judge(entry, d.v1, d.v2);
      const QString verdict = problem.isEmpty() ? v.Text() : QString("Not checked in AccurateRip");
      verdicts << " " + verdict;
      const QString track = QString("Track %1: ").arg(d.number, 2, 10, QChar('0'));
      if (problem.isEmpty())
        r.lines << track + verdict;
      accurate += problem.isEmpty() && v.kind == AccurateRip::TVerdict::Accurate;
      r.summary << track + (!problem.isEmpty() ? QString("Not verified")
                            : v.kind == AccurateRip::TVerdict::Accurate
                                ? QString("Accurately ripped (confidence %1)").arg(v.confidence)
                            : v.kind == AccurateRip::TVerdict::NoMatch ? QString("No match")
                                                                       : QString("Not present"));
    }
    if (!problem.isEmpty())
      discLines << problem.trimmed();
    else if (lookup.fromCache)
      discLines << "AccurateRip: the verdicts are from the database's answer kept since " +
                       lookup.keptOn.toString("yyyy-MM-dd");
  }
  if (id_)
    discLines << "AccurateRip disc ID: " + id_->Text();
  if (nextInOrder_ == int(audio_.size()))
    discLines << "Whole-disc CRC32: " + Hex(discCrc_.Crc32());
  else
    discLines << "Whole-disc CRC32: none, not every audio track was ripped in order";
  if (!done_.empty())
    discLines << (accurate == int(done_.size())
                      ? QString("All tracks accurately ripped")
                      : QString("%1 of %2 tracks not accurately ripped")
                            .arg(int(done_.size()) - accurate)
                            .arg(done_.size()));
  r.lines << discLines;

  // The log file: the batch's lines with each verdict in its track's slot,
  // then the disc's lines.
  TBatchLog file = batch;
  file.Add(discLines);
  r.log = LogSeal::Seal(file.Text(verdicts));

  TCueDisc cue;
  cue.title = disc_.text.title;
  cue.performer = disc_.text.performer;
  cue.catalog = disc_.catalog;
  cue.discId = id_ ? id_->Text() : QString();
  cue.hiddenFile = hiddenFile_;
  if (!tags_.empty()) { // the titles the user ripped with stand before the disc's CD-Text
    const TTags &album = tags_.begin()->second;
    cue.title = album.Album;
    using SongTags::TField;
    const QString albumArtist = album.Get(TField::AlbumArtist);
    cue.performer = albumArtist.isEmpty() ? album.Artist : albumArtist;
    // The sheet's DATE is the year, as CUE sheets give it.
    const int year = album.Get(TField::Date).left(4).toInt();
    for (const auto &[name, value] : {std::pair{"DATE", year > 0 ? QString::number(year) : QString()},
                                      {"MUSICBRAINZ_ALBUMID", album.Get(TField::MbAlbumId)},
                                      {"MUSICBRAINZ_ALBUMARTISTID", album.Get(TField::MbAlbumArtistId)},
                                      {"MUSICBRAINZ_DISCID", album.Get(TField::MbDiscId)}})
      if (!value.isEmpty())
        cue.remarks << QString(name) + " " + value;
  }
  for (const TDone &d : done_) {
    const CdAudio::TTocTrack &t = disc_.tracks[size_t(audio_[size_t(d.audioIndex)])];
    TCueTrack track{t.number, d.file, t.text.title, t.text.performer, t.isrc,
                    &t == &disc_.tracks.front() ? FirstPregap() : t.pregap, t.length, {}};
    if (const auto it = tags_.find(t.number); it != tags_.end()) {
      track.title = it->second.Title;
      track.performer = it->second.Artist;
      using SongTags::TField;
      if (track.isrc.isEmpty())
        track.isrc = it->second.Get(TField::Isrc);
      for (const auto &[name, value] : {std::pair{"MUSICBRAINZ_TRACKID", it->second.Get(TField::MbTrackId)},
                                        {"MUSICBRAINZ_RELEASETRACKID", it->second.Get(TField::MbReleaseTrackId)},
                                        {"MUSICBRAINZ_ARTISTID", it->second.Get(TField::MbArtistId)}})
        if (!value.isEmpty())
          track.remarks << QString(name) + " " + value;
    }
    cue.tracks.push_back(std::move(track));
  }
  r.cue = CueSheetText(cue);
  return r;
}

namespace {
// Not forced to disk, and an old file of the name (an earlier rip's) removed
// first rather than replaced: either makes the file system write out the
// whole rip's audio before it returns, and the rip's own files are not forced
// either. Only a file is removed: anything else at the name fails the write.
bool WriteWhole(const QString &path, const QByteArray &bytes, QString *why) {
  if (NotAFileReason(path).isEmpty())
    QFile::remove(path);
  if (ReplaceFileAtomically(path, bytes, why, {.sync = false}))
    return true;
  *why = QFileInfo(path).fileName() + ": " + *why;
  return false;
}
} // namespace

bool TRipVerify::WriteFiles(const TRipReport &report, const QString &folder, QString *why) const {
  const QString name = FilesName();
  const QDir dir(folder);
  return WriteWhole(dir.filePath(name + ".log"), report.log, why) &&
         WriteWhole(dir.filePath(name + ".cue"), report.cue.toUtf8(), why);
}
