// Conversion figures: a 3-minute file through the engine's conversion jobs
// (to MP3, to WAV, to FLAC at level 5), with the progress window live
// (offscreen), against the command-line tools on the same files and, for MP3
// encoding, against LAME's own library called in a bare loop in this process,
// the limit for any caller.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "RefAudio.h"
#include "app/Application.h"
#include "audio/Progress.h"
#include "audio/Sndtools.h"
#include "library/Playlist.h"

namespace {

// LAME as the converter sets it up (256 kbit/s CBR, stereo, CRC, the length
// tag), fed chunks of 1152 frames from memory into a buffer in memory.
struct TLame : TLameLib {
  size_t Encode(std::vector<short> &pcm) {
    lame_global_flags *gf = lame_init_();
    lame_set_in_samplerate_(gf, 44100);
    lame_set_num_channels_(gf, 2);
    lame_set_mode_(gf, STEREO);
    lame_set_brate_(gf, 256);
    lame_set_error_protection_(gf, 1);
    lame_set_bWriteVbrTag_(gf, 1);
    lame_init_params_(gf);
    std::vector<unsigned char> out(pcm.size() + (1 << 20));
    size_t n = 0;
    const int frames = int(pcm.size() / 2);
    for (int at = 0; at < frames; at += 1152) {
      const int chunk = std::min(1152, frames - at);
      n += size_t(lame_encode_buffer_interleaved_(gf, pcm.data() + size_t(at) * 2, chunk,
                                                  out.data() + n, int(out.size() - n)));
    }
    n += size_t(lame_encode_flush_(gf, out.data() + n, int(out.size() - n)));
    unsigned char tag[2048];
    lame_get_lametag_frame_(gf, tag, sizeof tag);
    lame_close_(gf);
    return n;
  }
};

// One of our jobs against the reference command (best of five each, in
// turns), reported as figure; false, said on stderr, when the job wrote less
// than minBytes to out: it did not run.
template <class F, class G>
bool JobFigure(const char *figure, const char *reference, const QString &out, qint64 minBytes, F ours, G cli) {
  const auto [oursSeconds, cliSeconds] = BenchBestOfEach(5, ours, cli);
  if (QFileInfo(out).size() < minBytes) {
    std::fprintf(stderr, "bench_convert: the job for %s did not run\n", figure);
    return false;
  }
  BenchReport(figure, oursSeconds, "s", reference, cliSeconds);
  return true;
}

} // namespace

int main(int argc, char **argv) {
  BenchHeadless();
  TApplication app(argc, argv);
  QTemporaryDir dir;
  const std::string d = dir.path().toStdString();
  const std::string music = d + "/music.wav", mp3 = d + "/song.mp3";
  if (!BenchMusic(music, 180) || !BenchMp3(music, mp3, 256)) {
    std::fprintf(stderr, "bench_convert: needs sox and lame to make its files\n");
    return 1;
  }
  TLame lame;
  if (!lame.lib || !lame.lame_close_) {
    std::fprintf(stderr, "bench_convert: needs the LAME library\n");
    return 1;
  }

  TModules modules(dir.path() + "/");
  const QString qmusic = QString::fromStdString(music), qmp3 = QString::fromStdString(mp3);
  const qint64 wavLength = Tools->GetFileLength(qmusic), mp3Length = Tools->GetFileLength(qmp3);
  bool shown = false;
  QObject::connect(frmProgress->PBCurrent, &QProgressBar::valueChanged, frmProgress,
                   [&] { shown = shown || frmProgress->isVisible(); });

  // The song is in the library, so our MP3 carries its tags, as a user's would.
  ListMgr->SaveSong(qmusic, "Bench Artist", "Bench Album", "Bench Title");
  const QString ourMp3 = QString::fromStdString(d + "/ours.mp3");
  auto encode = [&] {
    Tools->AddWavToMp3Job(qmusic, ourMp3, wavLength, 256, true, false, false);
    Tools->RunWavToMp3Jobs();
  };
  const auto [ours, cli] = BenchBestOfEach(5, encode, [&] {
    BenchRun("lame --quiet -b 256 -m s -p '" + music + "' '" + d + "/cli.mp3'");
  });
  std::vector<short> pcm = ReadPcm16(music);
  const auto [oursAgain, bare] = BenchBestOfEach(5, encode, [&] { lame.Encode(pcm); });
  if (!shown || QFileInfo(ourMp3).size() < 5000000) {
    std::fprintf(stderr, "bench_convert: the MP3 job did not run under the progress window\n");
    return 1;
  }
  QFile written(ourMp3);
  if (!written.open(QIODevice::ReadOnly) || !written.read(3).startsWith("ID3")) {
    std::fprintf(stderr, "bench_convert: the MP3 carries no tag\n");
    return 1;
  }
  BenchReport("encode_mp3_s", ours, "s", "lame -b 256 -m s -p", cli);
  BenchReport("encode_mp3_lib_s", oursAgain, "s", "LAME library, bare loop", bare);

  const QString ourWav = QString::fromStdString(d + "/ours.wav");
  if (!JobFigure(
          "convert_wav_s", "mpg123 -w", ourWav, 30000000,
          [&] {
            Tools->AddMp3ToWavJob(qmp3, ourWav, mp3Length);
            Tools->RunMp3ToWavJobs();
          },
          [&] { BenchRun("mpg123 -q -w '" + d + "/cli.wav' '" + mp3 + "'"); }))
    return 1;

  const QString ourFlac = QString::fromStdString(d + "/ours.flac");
  if (!JobFigure(
          "encode_flac_s", "flac -5", ourFlac, 5000000,
          [&] {
            Tools->AddFileJob(qmusic, ourFlac, wavLength, "WAV", TOutputFormat::Flac, {});
            Tools->RunFileJobs();
          },
          [&] { BenchRun("flac -5 -s -f -o '" + d + "/cli.flac' '" + music + "'"); }))
    return 1;
  return 0;
}
