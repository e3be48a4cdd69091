// CD drives and tracks, the preview and the rip jobs.
#include "audio/Progress.h"
#include "audio/Sndtools.h"

using namespace AudioLib;

namespace {
const char *const kCdCaption = "CD Ripping Operation Progress";

QString Lines(const QStringList &lines) {
  QString text;
  for (const QString &line : lines)
    text += line + "\r\n";
  return text;
}

QString Sectors(qint64 n) { return QString::number(n) + (n == 1 ? " sector" : " sectors"); }
} // namespace

void TTools::CollectCdDrives() {
  CdAudio::ScanDrives();
  for (int i = 0; const std::optional<QString> d = CdAudio::DriveDescription(i); ++i)
    CdDrives << *d;
}

QString TTools::GetCdDrives() const { return Lines(CdDrives); }

QString TTools::GetCdTracks(int drive) {
  CdTracks = CdAudio::TrackFiles(CdAudio::DriveRoot(drive));
  return Lines(CdTracks);
}

qint64 TTools::GetCdTrackLength(int drive, int track) {
  return CdAudio::TrackLengthBytes(drive, track);
}

void TTools::PlayCdTrack(const QString &trackFile) {
  FreeNextSong(); // a preview is no song of the queue: nothing follows it
  if (PlayStream) {
    StreamFree(PlayStream);
    PlayStream = 0;
  }
  PlayStream = StreamCreateCdTrack(trackFile, FlagCdPreview);
  // The open's own code says more than the start's "no such handle".
  int code = PlayStream ? ErrOk : LastError();
  SelectDevice(OutputDevice);
  if (!ChannelPlay(PlayStream, false)) {
    if (code == ErrOk)
      code = LastError();
    const QString name = LongErrorName(code);
    if (!name.isEmpty())
      ReportError(name);
  }
}

void TTools::AddCdToWavJob(const QString &source, const QString &dest, qint64 length) {
  CdToWavJobs.push_back({source, dest, length});
}

void TTools::AddCdToMp3Job(const QString &source, const QString &dest, qint64 length,
                           int bitRate, bool crc, bool original, bool isPrivate) {
  CdToMp3Jobs.push_back({source, dest, length, bitRate, crc, original, isPrivate});
}

void TTools::RunCdToWavJobs() {
  RunJobs(CdToWavJobs, kCdCaption, WavJobsTotal, WavJobsDone,
          [this](const aCDToWavObject &j) { return RipTrackToWav(j.Source, j.Dest); });
}

void TTools::RunCdToMp3Jobs() {
  RunJobs(CdToMp3Jobs, kCdCaption, Mp3JobsTotal, Mp3JobsDone, [this](const aCDToMp3Object &j) {
    return RipTrackToMp3(j.Source, j.Dest, j.BitRate, j.Crc, j.Original, j.Private);
  });
}

bool TTools::RipTrackToWav(const QString &source, const QString &dest) {
  Stop(); // ends the preview
  const Handle stream = StreamCreateCdTrack(source, FlagDecode);
  return WriteWavJob("-- Importing CD Track to WAV --", stream, source, dest,
                     [this, stream] { return TrackReadDone(stream); });
}

bool TTools::RipTrackToMp3(const QString &source, const QString &dest, int bitRate, bool crc,
                           bool original, bool isPrivate) {
  Stop();
  const Handle stream = StreamCreateCdTrack(source, FlagDecode);
  return WriteMp3Job("-- Importing CD Track to MP3 --", stream, source, dest,
                     aMp3Settings{bitRate, crc, original, isPrivate},
                     [this, stream] { return TrackReadDone(stream); });
}

bool TTools::TrackReadDone(Handle stream) {
  CdAudio::TReadStatus status;
  if (!CdTrackStatus(stream, &status) || !status.whole) {
    frmProgress->AddLine(" Read: the drive stopped delivering the track before its end.");
    ReportError("Reading CD Track");
    return false;
  }
  frmProgress->AddLine(ReadStatusText(status));
  return true;
}

QString TTools::ReadStatusText(const CdAudio::TReadStatus &status) {
  QString text = " Read: " + Sectors(status.rereadSectors) + " re-read, ";
  if (status.unverifiedSectors == 0)
    text += "every sector verified.";
  else
    text += Sectors(status.unverifiedSectors) +
            " COULD NOT BE VERIFIED: this copy may differ from the disc.";
  return text + " Copy CRC32: " + QString("%1").arg(status.crc32, 8, 16, QChar('0')).toUpper();
}
