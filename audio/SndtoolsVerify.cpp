// Verified rips: a CD batch keeps one record of the disc (audio/RipVerify.h)
// that takes each track's checksums from the samples as they are written,
// reads each track once more before with test and copy, and after the last
// track logs the database's verdicts and writes the log and CUE sheet beside
// the rip.
#include <QDir>
#include <QFileInfo>

#include "audio/Progress.h"
#include "audio/RipVerify.h"
#include "audio/Sndtools.h"
#include "library/Playlist.h"
#include "settings/Regdata.h"

using namespace AudioLib;

namespace {
const char *const kCdCaption = "CD Ripping Operation Progress";

// A writer that hands every block it writes to the batch's record first, so
// the checksums are of exactly the samples in the file.
class TVerifyingWriter : public TAudioWriter {
public:
  TVerifyingWriter(std::unique_ptr<TAudioWriter> inner, TRipVerify &rip)
      : inner_(std::move(inner)), rip_(rip) {}
  TWriteError Open(const QString &dest, const QString &source, const TPcmFormat &format,
                   qint64 frames) override {
    return inner_->Open(dest, source, format, frames);
  }
  qint64 BlockFrames() const override { return inner_->BlockFrames(); }
  // A track's samples: 16-bit stereo, exact in the doubles.
  TWriteError Write(const double *samples, qint64 frames) override {
    pcm_.resize(size_t(frames * 2));
    for (size_t i = 0; i < pcm_.size(); ++i)
      pcm_[i] = int16_t(ToInteger(samples[i], 16));
    rip_.Add(pcm_.data(), frames);
    return inner_->Write(samples, frames);
  }
  TWriteError Finish() override { return inner_->Finish(); }
  void Discard() override { inner_->Discard(); }
  QString Notice() const override { return inner_->Notice(); }

private:
  std::unique_ptr<TAudioWriter> inner_;
  TRipVerify &rip_;
  std::vector<int16_t> pcm_;
};

QString RootOf(const QString &trackFile) {
  return trackFile.left(trackFile.lastIndexOf('/') + 1);
}
} // namespace

TRipSettings TTools::RipSettings() const {
  return Reg ? TRipSettings::Load(*Reg) : TRipSettings{};
}

void TTools::RunCdJobs() {
  ripSettings_ = RipSettings();
  RipSummary.clear();
  RippedFiles.clear();
  rip_.reset();
  summed_ = false;
  if (!Jobs.empty()) {
    const QString root = RootOf(Jobs.front().Source);
    if (const std::optional<CdAudio::TToc> toc = CdAudio::DiscToc(root)) {
      QString drive = root.chopped(1);
      for (int i = 0; i < CdDrives.size(); ++i)
        if (CdAudio::DriveRoot(i) == root)
          drive = CdDrives[i];
      rip_ = std::make_unique<TRipVerify>(*toc, drive, ripSettings_);
      for (const aWriteJob &j : Jobs) {
        if (j.Tags)
          rip_->SetTrackTags(CdAudio::TrackNumber(j.Source), *j.Tags);
        if (CdAudio::TrackNumber(j.Source) == 0)
          rip_->SetHiddenFile(QFileInfo(j.Dest).fileName());
      }
      rip_->SetTitlesLines(RipOptions.lines);
    }
  }
  const bool replaceSideFiles = RipOptions.replaceSideFiles;
  RipOptions = {};
  const size_t count = Jobs.size();
  size_t done = 0;
  QStringList ripped;
  RunBatch(kCdCaption, [&](const aWriteJob &j) {
    if (done == 0 && rip_)
      Log(rip_->HeaderLines() << "");
    if (!WriteJob(j))
      return false;
    RippedFiles << j.Dest;
    ripped << j.Dest;
    if (++done == count && !Cancelled) {
      FinishVerifiedRip(QFileInfo(j.Dest).absolutePath(), replaceSideFiles);
      if (ripSettings_.ReplayGain)
        TagRipLoudness(ripped);
    }
    return true;
  });
  rip_.reset();
  summed_ = false;
  ripTrack_ = 0;
}

Handle TTools::OpenCdTrack(const aWriteJob &job) {
  summed_ = rip_ && rip_->HasTrack(CdAudio::TrackNumber(job.Source));
  return StreamCreateCdTrack(job.Source, FlagDecode | (summed_ ? FlagCdNoCrc : 0),
                             ripSettings_.ReadOffset);
}

quint32 TTools::RippedCrc32() { return rip_ ? rip_->Crc32() : 0; }

std::unique_ptr<TAudioWriter> TTools::VerifyingWriter(std::unique_ptr<TAudioWriter> writer,
                                                      const aWriteJob &job) {
  if (!rip_ || !rip_->BeginTrack(CdAudio::TrackNumber(job.Source), QFileInfo(job.Dest).fileName()))
    return writer;
  return std::make_unique<TVerifyingWriter>(std::move(writer), *rip_);
}

bool TTools::TestRead(const aWriteJob &job) {
  if (!ripSettings_.TestAndCopy || !rip_ ||
      !rip_->BeginTrack(CdAudio::TrackNumber(job.Source), QFileInfo(job.Dest).fileName(), true))
    return true;
  const TStreamOwner stream{
      StreamCreateCdTrack(job.Source, FlagDecode | FlagCdNoCrc, ripSettings_.ReadOffset)};
  if (!stream.h) {
    ReportError(TWriteError::SourceFile);
    return false;
  }
  Log(" Test read of " + job.Source);
  frmProgress->PBCurrent->SetMaxBytes(ChannelLengthBytes(stream.h));
  std::vector<int16_t> pcm(40960 / 2);
  while (ChannelState(stream.h) != StateStopped) {
    if (Cancelled)
      return false;
    const qint64 n = qMax<qint64>(0, ChannelReadData(stream.h, pcm.data(), 40960));
    rip_->Add(pcm.data(), n / 4);
    // The test read moves the current bar only: the batch counts the copy.
    BlockDone(ChannelPositionBytes(stream.h), JobsDone);
  }
  const bool whole = TrackReadDone(stream.h, true);
  rip_->EndTrack();
  return whole;
}

bool TTools::TrackChecked() {
  if (!rip_)
    return true;
  const QStringList lines = rip_->EndTrack();
  Log(lines);
  if (!lines.isEmpty()) // a copy's, ending in its checksum line
    BatchLog.AddSlot();
  if (!rip_->TestAndCopyDiffer())
    return true;
  ReportError(TWriteError::TestAndCopy);
  return false;
}

void TTools::FinishVerifiedRip(const QString &folder, bool replaceSideFiles) {
  const TBatchLog batch = BatchLog; // the rip's own lines, before the verdicts
  const QString caption = frmProgress->windowTitle();
  frmProgress->setWindowTitle(QString::fromUtf8("Asking the AccurateRip database\u2026"));
  PumpMessages(); // the last lines show while the database is asked
  // The wait runs the progress window, whose Cancel ends it: the rip is
  // written all the same and its log says it is not verified.
  const TRipReport report =
      rip_->Finish(batch, ListMgr ? ListMgr->AppPath + "AccurateRip" : folder + "/AccurateRip",
                   ArBaseUrl(), ArTimeoutMs, [this] { return Cancelled; });
  frmProgress->setWindowTitle(caption);
  Log(report.lines);
  QString why, logName;
  if (!replaceSideFiles && rip_->SideFilesExist(folder))
    Log("The log and CUE sheet were not written: files of their names are kept, as asked.");
  else if (!rip_->WriteFiles(report, folder, &why))
    Log("The log and CUE sheet could not be written beside the rip: " + why);
  else
    logName = rip_->FilesName() + ".log";
  RipSummary = report.summary;
  RipSummary << "" << "Folder: " + QDir::toNativeSeparators(folder);
  if (!logName.isEmpty())
    RipSummary << "Log: " + logName;
  Log("");
}
