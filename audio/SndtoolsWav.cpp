// WAV-producing jobs: a decode stream written to a WAV file under the
// progress display.
#include "audio/Sndtools.h"
#include "audio/WavWriter.h"

using namespace AudioLib;

bool TTools::WriteWavJob(const QString &headerLine, Handle stream, const QString &source,
                         const QString &dest, const std::function<bool()> &dataEnded) {
  const TStreamOwner owner{stream};
  const qint64 length = BeginJob(headerLine, stream, source, dest);
  if (length < 0)
    return false;
  TWavWriter wav;
  if (!wav.Create(dest, source)) {
    ReportError("Destination File");
    return false;
  }
  const TCopyResult result = CopyStreamToWav(stream, wav, [&](qint64 delivered) {
    WavJobsDone += delivered;
    BlockDone(ChannelPositionBytes(stream), WavJobsDone);
    return !Cancelled;
  });
  if (!wav.Finish() || result == TCopyResult::WriteFailed) {
    ReportError("Writing WAV");
    return false;
  }
  if (result == TCopyResult::Stopped || (dataEnded && !dataEnded()))
    return false;
  EndJob("***Completed***", WavJobsDone);
  return true;
}
