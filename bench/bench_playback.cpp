// Playback figures: decoding through the audio layer against the command-line
// decoders on the same files, and the CPU share of playing a song with the
// display running on the silent device.
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "BenchReport.h"
#include "app/Application.h"
#include "app/Main.h"
#include "audio/Sndtools.h"
#include "platform/AudioLib.h"

namespace {

// Opens a decode stream and reads it to the end, as the conversion jobs do.
qint64 DecodeAll(const QString &path) {
  const AudioLib::Handle h = AudioLib::StreamCreateFile(path, AudioLib::FlagDecode);
  if (!h)
    return -1;
  std::vector<char> buf(1 << 16);
  qint64 total = 0;
  while (AudioLib::ChannelState(h) == AudioLib::StatePlaying) {
    const qint64 n = AudioLib::ChannelReadData(h, buf.data(), qint64(buf.size()));
    if (n <= 0)
      break;
    total += n;
  }
  AudioLib::StreamFree(h);
  return total;
}

double CpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
  BenchHeadless();
  TApplication app(argc, argv);
  QTemporaryDir dir;
  const std::string d = dir.path().toStdString();
  const std::string music = d + "/music44.wav", mp3 = d + "/song.mp3", wav = d + "/song48.wav",
                    short44 = d + "/short44.wav", shortMp3 = d + "/short.mp3";
  if (!BenchMusic(music, 180) || !BenchMp3(music, mp3, 256) || !BenchMusic(wav, 180, 48000, 24) ||
      !BenchMusic(short44, 30) || !BenchMp3(short44, shortMp3, 128)) {
    std::fprintf(stderr, "bench_playback: needs sox and lame to make its files\n");
    return 1;
  }

  const QString qmp3 = QString::fromStdString(mp3), qwav = QString::fromStdString(wav);
  if (DecodeAll(qmp3) <= 0 || DecodeAll(qwav) <= 0) {
    std::fprintf(stderr, "bench_playback: the layer did not decode its files\n");
    return 1;
  }
  const auto [ours, ref] = BenchBestOfEach(5, [&] { DecodeAll(qmp3); }, [&] {
    BenchRun("mpg123 -q -s '" + mp3 + "' >/dev/null");
  });
  BenchReport("decode_mp3_s", ours, "s", "mpg123 -q -s", ref);
  const auto [oursWav, refWav] = BenchBestOfEach(5, [&] { DecodeAll(qwav); }, [&] {
    BenchRun("sox '" + wav + "' -r 44100 -b 16 -c 2 -t raw /dev/null");
  });
  BenchReport("decode_wav_s", oursWav, "s", "sox -r 44100 -b 16 -c 2", refWav);

  // Play 30 s to the end with every timer of the display running.
  double cpuShare = -1;
  {
    TModules modules(dir.path() + "/");
    frmMain->show();
    const double wall0 = BenchNow(), cpu0 = CpuSeconds();
    Tools->PlayFile(QString::fromStdString(shortMp3), "song.mp3");
    while (frmMain->PlayTimer->isActive() && BenchNow() - wall0 < 60)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double wall = BenchNow() - wall0, cpu = CpuSeconds() - cpu0;
    cpuShare = 100.0 * cpu / wall;
  }
  BenchReport("play_cpu_percent", cpuShare, "%", "target below", 2.0);
  return 0;
}
