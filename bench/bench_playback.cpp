// Playback figures: decoding through the audio layer against the command-line
// decoders on the same files; the CPU share of playing a song with the window
// shown on the silent device, against decoding it alone; the wake-ups of an
// idle player; and the samples lost or added where queued parts of one
// recording join.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "BenchReport.h"
#include "RefAudio.h"
#include "app/Application.h"
#include "app/Main.h"
#include "audio/Sndtools.h"
#include "platform/audio/AudioLib.h"

namespace {

using TPcm = std::vector<int16_t>;

// Opens a decode stream and reads it to the end, as the conversion jobs do;
// the PCM into `pcm` when given.
qint64 DecodeAll(const QString &path, TPcm *pcm = nullptr) {
  const AudioLib::Handle h = AudioLib::StreamCreateFile(path, AudioLib::FlagDecode);
  if (!h)
    return -1;
  TPcm buf(1 << 15);
  qint64 total = 0;
  while (AudioLib::ChannelState(h) == AudioLib::StatePlaying) {
    const qint64 n = AudioLib::ChannelReadData(h, buf.data(), qint64(buf.size()) * 2);
    if (n <= 0)
      break;
    if (pcm)
      pcm->insert(pcm->end(), buf.begin(), buf.begin() + n / 2);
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

// Context switches of every thread of this process so far: each is a wake-up.
long long ContextSwitches() {
  long long total = 0;
  const QStringList tasks = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString &t : tasks) {
    std::ifstream status(("/proc/self/task/" + t + "/status").toStdString());
    std::string key;
    long long value = 0;
    while (status >> key) {
      if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
        status >> value;
        total += value;
      }
    }
  }
  return total;
}

void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Plays the files as the queue through the recording output, to the end of
// the last, and gives back what the output played.
TPcm PlayQueueRecorded(const QString &folder, const std::vector<std::string> &files) {
  const std::string recording = folder.toStdString() + "/recorded.wav";
  setenv("KORVANE_AUDIO_RECORD", recording.c_str(), 1);
  {
    TModules modules(folder + "/");
    frmMain->show();
    bool done = false;
    QObject::connect(Tools, &TTools::SongEnded, frmMain, [&] {
      const auto sel = frmMain->QueList->selectedItems();
      if (!sel.isEmpty() && frmMain->QueList->indexOfTopLevelItem(sel.first()) ==
                                frmMain->QueList->topLevelItemCount() - 1) {
        frmMain->SetQueueOn(false); // no start over at the top
        done = true;
      }
    });
    for (const std::string &f : files)
      frmMain->AppendToQueue(QFileInfo(QString::fromStdString(f)).fileName(), QString::fromStdString(f));
    const double wall0 = BenchNow();
    while (!done && BenchNow() - wall0 < 120)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  unsetenv("KORVANE_AUDIO_RECORD");
  return ReadPcm16(recording);
}

// Samples lost or added against the continuous reference, and the frames
// that differ from the parts as each decodes on its own.
double JoinErrorSamples(const TPcm &played, const TPcm &parts, qint64 referenceFrames) {
  qint64 error = qAbs(qint64(played.size() / 2) - referenceFrames);
  for (size_t i = 0; i + 1 < qMin(played.size(), parts.size()); i += 2)
    if (played[i] != parts[i] || played[i + 1] != parts[i + 1])
      ++error;
  return double(error);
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

  // Play a 60 s MP3 to its end with the window shown, against decoding it alone.
  const std::string minuteWav = d + "/minute.wav", minuteMp3 = d + "/minute.mp3";
  if (!BenchMusic(minuteWav, 60) || !BenchMp3(minuteWav, minuteMp3, 256)) {
    std::fprintf(stderr, "bench_playback: needs sox and lame to make its files\n");
    return 1;
  }
  double cpuShare = -1, decodeShare = -1;
  {
    TModules modules(dir.path() + "/");
    frmMain->show();
    RunEventsFor(500);
    bool ended = false;
    QObject::connect(Tools, &TTools::SongEnded, frmMain, [&] { ended = true; });
    const double wall0 = BenchNow(), cpu0 = CpuSeconds();
    Tools->PlayFile(QString::fromStdString(minuteMp3), "minute.mp3");
    while (!ended && BenchNow() - wall0 < 90)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double wall = BenchNow() - wall0, cpu = CpuSeconds() - cpu0;
    cpuShare = 100.0 * cpu / wall;
    const double dcpu0 = CpuSeconds();
    DecodeAll(QString::fromStdString(minuteMp3));
    decodeShare = 100.0 * (CpuSeconds() - dcpu0) / wall;
  }
  // Target: at most 0.5 % of one core.
  BenchReport("play_cpu_percent", cpuShare, "%", "decoding it alone", decodeShare);

  // The window minimised while the song plays: the sound goes on, the display
  // does no work. Over 15 s after a 3 s settle, against decoding alone.
  double hiddenShare = -1;
  {
    TModules modules(dir.path() + "/");
    frmMain->show();
    RunEventsFor(500);
    frmMain->showMinimized();
    Tools->PlayFile(QString::fromStdString(minuteMp3), "minute.mp3");
    RunEventsFor(3000);
    const double wall0 = BenchNow(), cpu0 = CpuSeconds();
    RunEventsFor(15000);
    hiddenShare = 100.0 * (CpuSeconds() - cpu0) / (BenchNow() - wall0);
    if (!Tools->IsPlaying())
      hiddenShare = -1; // the song must still play for the figure to count
    Tools->Stop();
  }
  // Target: at most 1.5 times decoding alone.
  BenchReport("play_cpu_hidden_percent", hiddenShare, "%", "decoding it alone", decodeShare);

  // What the meters' 20 ms tick costs before it does anything: the same
  // window shown and an empty timer at that interval, nothing playing. On a
  // virtual machine a thread's wake-up alone can cost tens of microseconds,
  // so this is the part of the figure above that no playback code removes.
  double floorShare = -1;
  {
    TModules modules(dir.path() + "/");
    frmMain->show();
    RunEventsFor(500);
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [] {});
    const double wall0 = BenchNow(), cpu0 = CpuSeconds();
    tick.start();
    RunEventsFor(10000);
    floorShare = 100.0 * (CpuSeconds() - cpu0) / (BenchNow() - wall0);
  }
  BenchReport("play_tick_floor_percent", floorShare, "%", "play_cpu_percent", cpuShare);

  // The window shown and nothing playing: what wakes the program up.
  double wakeups = -1;
  {
    TModules modules(dir.path() + "/");
    frmMain->show();
    RunEventsFor(1000); // the start's own work done
    const long long before = ContextSwitches();
    RunEventsFor(10000);
    wakeups = double(ContextSwitches() - before) / 10.0;
  }
  BenchReport("idle_wakeups_per_s", wakeups, "/s", "target at most", 1.0);

  // A 30 s recording cut at sample counts that are no multiple of an MP3
  // frame (1152) into 3 WAVs and 3 LAME MP3s, queued and played.
  const std::string whole = d + "/whole.wav";
  if (!BenchMusic(whole, 30))
    return 1;
  const qint64 wholeFrames = qint64(ReadPcm16(whole).size() / 2);
  const qint64 cuts[] = {441001, 440999};
  std::vector<std::string> wavs, mp3s;
  qint64 at = 0;
  for (int i = 0; i < 3; ++i) {
    const std::string part = d + "/part" + std::to_string(i + 1);
    const std::string length = i < 2 ? " " + std::to_string(cuts[i]) + "s" : "";
    if (!BenchRun("sox '" + whole + "' '" + part + ".wav' trim " + std::to_string(at) + "s" +
                  length) ||
        !BenchMp3(part + ".wav", part + ".mp3", 192))
      return 1;
    wavs.push_back(part + ".wav");
    mp3s.push_back(part + ".mp3");
    if (i < 2)
      at += cuts[i];
  }
  for (const auto &[name, files] : {std::pair{"wav", wavs}, std::pair{"mp3", mp3s}}) {
    TPcm parts;
    for (const std::string &f : files)
      DecodeAll(QString::fromStdString(f), &parts);
    const TPcm played = PlayQueueRecorded(dir.path(), files);
    BenchReport(std::string("gapless_join_error_samples_") + name,
                JoinErrorSamples(played, parts, wholeFrames), "smp", "target", 0.0);
  }
  return 0;
}
