// File conversion: batches of MP3 files to WAV and of WAV files to MP3, each
// output beside its source.
#include "audio/Sndtools.h"

using namespace AudioLib;

namespace {
const char *const kFileCaption = "File Conversion Progress";
} // namespace

qint64 TTools::GetFileLength(const QString &fileName) {
  const TStreamOwner stream{StreamCreateFile(fileName, FlagDecode)};
  if (!stream.h) {
    ReportError("MP3 Length Error");
    return 0;
  }
  return qMax<qint64>(0, ChannelLengthBytes(stream.h));
}

void TTools::AddMp3ToWavJob(const QString &source, const QString &dest, qint64 length) {
  Mp3ToWavJobs.push_back({source, dest, length});
}

void TTools::RunMp3ToWavJobs() {
  RunJobs(Mp3ToWavJobs, kFileCaption, WavJobsTotal, WavJobsDone,
          [this](const aMp3ToWavObject &j) { return ConvertMp3ToWavFile(j.Source, j.Dest); });
}

bool TTools::ConvertMp3ToWavFile(const QString &source, const QString &dest) {
  Stop(); // ends any preview
  return WriteWavJob("-- Converting MP3 file to WAV --", StreamCreateFile(source, FlagDecode),
                     source, dest);
}

void TTools::AddWavToMp3Job(const QString &source, const QString &dest, qint64 length,
                            int bitRate, bool crc, bool original, bool priv) {
  WavToMp3Jobs.push_back({source, dest, length, bitRate, crc, original, priv});
}

void TTools::RunWavToMp3Jobs() {
  RunJobs(WavToMp3Jobs, kFileCaption, Mp3JobsTotal, Mp3JobsDone, [this](const aWavToMp3Object &j) {
    return ConvertWavToMp3File(j.Source, j.Dest, j.BitRate, j.Crc, j.Original, j.Private);
  });
}

bool TTools::ConvertWavToMp3File(const QString &source, const QString &dest, int bitRate,
                                 bool crc, bool original, bool priv) {
  Stop();
  return WriteMp3Job("-- Converting WAV file to MP3 --", StreamCreateFile(source, FlagDecode),
                     source, dest, aMp3Settings{bitRate, crc, original, priv});
}
