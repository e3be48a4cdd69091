// CD drives and tracks, the preview and the rip jobs.
#include "audio/Progress.h"
#include "audio/Sndtools.h"

using namespace AudioLib;

namespace {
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

void TTools::AddCdJob(const QString &source, const QString &dest, qint64 length,
                      TOutputFormat to, const TWriteChoices &choices, std::optional<TTags> tags) {
  AddJob({source, dest, length, TJobSource::CdTrack, to, choices,
          JobHeader(TJobSource::CdTrack, QString(), to), std::move(tags)});
}

bool TTools::RipTrack(const QString &source, const QString &dest, TOutputFormat to,
                      const TWriteChoices &choices) {
  return WriteJob({source, dest, 0, TJobSource::CdTrack, to, choices,
                   JobHeader(TJobSource::CdTrack, QString(), to)});
}

bool TTools::TrackReadDone(Handle stream, bool testRead) {
  CdAudio::TReadStatus status;
  const bool known = CdTrackStatus(stream, &status);
  if (summed_ || testRead)
    status.crc32 = RippedCrc32();
  if (!known || !status.whole) {
    Log(" Read: the drive stopped delivering the track before its end.");
    if (status.unverifiedSectors > 0) // the sectors it did not deliver
      Log(ReadStatusText(status));
    ReportError(TWriteError::ReadingCdTrack);
    return false;
  }
  if (!testRead) // the copy's line tells both reads' CRC32s
    Log(ReadStatusText(status));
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
