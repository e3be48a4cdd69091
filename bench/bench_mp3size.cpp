// MP3 size at a variable bit rate: 20 generated songs through korvane-convert's
// write job with --vbr 2 (joint stereo, LAME's default quality), against
// lame -V 2 on the same WAVs in the same run; the figure is the ratio of the
// total sizes.
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "BenchReport.h"
#include "audio/AudioWriter.h"
#include "audio/WriteJob.h"
#include "platform/audio/AudioLib.h"
#include "platform/codec/BladeEnc.h"

int main() {
  QTemporaryDir dir;
  if (!BladeEnc::Load()) {
    std::fprintf(stderr, "bench_mp3size: needs the LAME library\n");
    return 1;
  }
  TWriteChoices vbr2;
  vbr2.Mp3.Vbr = 2;
  vbr2.Mp3.JointStereo = true; // as the command line sets it
  qint64 ours = 0, lame = 0;
  for (int i = 0; i < 20; ++i) {
    const std::string base = dir.path().toStdString() + "/song" + std::to_string(i);
    if (!BenchMusic(base + ".wav", 10 + i)) {
      std::fprintf(stderr, "bench_mp3size: needs sox to make its songs\n");
      return 1;
    }
    const QString wav = QString::fromStdString(base + ".wav"), mp3 = QString::fromStdString(base + ".mp3");
    const AudioLib::Handle s = AudioLib::StreamCreateFile(wav, AudioLib::FlagDecode | AudioLib::FlagNative);
    const std::unique_ptr<TAudioWriter> w = MakeWriter(TOutputFormat::Mp3, vbr2);
    const bool written = s && WriteStream(s, *w, mp3, wav, [](qint64) { return true; }).error == TWriteError::None;
    AudioLib::StreamFree(s);
    if (!written || !BenchRun("lame --quiet -V 2 '" + base + ".wav' '" + base + ".lame.mp3'")) {
      std::fprintf(stderr, "bench_mp3size: song %d was not encoded (needs lame)\n", i);
      return 1;
    }
    ours += QFileInfo(mp3).size();
    lame += QFileInfo(QString::fromStdString(base + ".lame.mp3")).size();
  }
  BenchReport("mp3_vbr2_size_ratio", double(ours) / double(lame), "x", "lame -V 2 (1.0)", 1.0);
  return 0;
}
