// The general decoder's and the Opus and M4A writers' figures: a generated
// 3-minute song decoded from AAC in MP4 and from Opus, and encoded to each,
// against the reference tools on the same files in the same run: ffmpeg for
// AAC, opusdec and opusenc for Opus (ffmpeg where opus-tools is missing).
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "audio/AudioWriter.h"
#include "audio/Sndtools.h"
#include "audio/WriteJob.h"
#include "platform/audio/AudioLib.h"

namespace {

constexpr int kRounds = 3;

// Decodes the file to 16-bit PCM that goes nowhere, as the reference's
// /dev/null does; the frames decoded.
qint64 Decode(const QString &path) {
  const TStreamOwner s{AudioLib::StreamCreateFile(path, AudioLib::FlagDecode)};
  std::vector<char> block(256 * 1024);
  qint64 total = 0;
  for (qint64 n; s.h && (n = AudioLib::ChannelReadData(s.h, block.data(), qint64(block.size()))) > 0;)
    total += n / 4;
  return total;
}

// The write job of korvane-convert: the WAV decoded and written by `format`'s writer.
bool Encode(const QString &wav, const QString &out, TOutputFormat format) {
  const TStreamOwner s{AudioLib::StreamCreateFile(wav, AudioLib::FlagDecode | AudioLib::FlagNative)};
  const std::unique_ptr<TAudioWriter> w = MakeWriter(format, {});
  return s.h && WriteStream(s.h, *w, out, wav, [](qint64) { return true; }).error == TWriteError::None;
}

bool Have(const char *tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

} // namespace

int main() {
  QTemporaryDir dir;
  const std::string d = dir.path().toStdString();
  const std::string wav = d + "/music.wav", m4a = d + "/x.m4a", opus = d + "/x.opus";
  if (!BenchMusic(wav, 180) || !BenchRun("ffmpeg -v error -i '" + wav + "' -c:a aac -b:a 256k '" + m4a + "'") ||
      !BenchRun(Have("opusenc") ? "opusenc --quiet --bitrate 128 '" + wav + "' '" + opus + "'"
                                : "ffmpeg -v error -i '" + wav + "' -c:a libopus -b:a 128k '" + opus + "'")) {
    std::fprintf(stderr, "bench_formats: needs sox and ffmpeg to make its files\n");
    return 1;
  }
  if (!AudioLib::InitOutput(0, AudioLib::OutputRate))
    return 1;
  const QString qwav = QString::fromStdString(wav), qm4a = QString::fromStdString(m4a),
                qopus = QString::fromStdString(opus);
  const qint64 song = 180LL * 44100;
  if (Decode(qm4a) != song || Decode(qopus) < song - 1) {
    std::fprintf(stderr, "bench_formats: the songs do not decode to their length\n");
    return 1;
  }

  auto [ours, ref] = BenchBestOfEach(kRounds, [&] { Decode(qm4a); },
                                     [&] { BenchRun("ffmpeg -v error -i '" + m4a + "' -f s16le -y /dev/null"); });
  BenchReport("decode_m4a_s", ours, "s", "ffmpeg -f s16le", ref);

  const bool opusdec = Have("opusdec");
  std::tie(ours, ref) = BenchBestOfEach(kRounds, [&] { Decode(qopus); }, [&] {
    BenchRun(opusdec ? "opusdec --quiet '" + opus + "' /dev/null"
                     : "ffmpeg -v error -i '" + opus + "' -f s16le -y /dev/null");
  });
  BenchReport("decode_opus_s", ours, "s", opusdec ? "opusdec" : "ffmpeg -f s16le", ref);

  const QString ourOpus = dir.path() + "/ours.opus", ourM4a = dir.path() + "/ours.m4a";
  bool written = true;
  std::tie(ours, ref) = BenchBestOfEach(kRounds, [&] { written = Encode(qwav, ourOpus, TOutputFormat::Opus) && written; },
                                        [&] {
                                          BenchRun(Have("opusenc") ? "opusenc --quiet --bitrate 128 '" + wav + "' '" + d + "/ref.opus'"
                                                                   : "ffmpeg -v error -y -i '" + wav + "' -c:a libopus -b:a 128k '" + d + "/ref.opus'");
                                        });
  BenchReport("encode_opus_s", ours, "s", Have("opusenc") ? "opusenc --bitrate 128" : "ffmpeg -c:a libopus", ref);

  std::tie(ours, ref) = BenchBestOfEach(kRounds, [&] { written = Encode(qwav, ourM4a, TOutputFormat::M4a) && written; },
                                        [&] {
                                          BenchRun("ffmpeg -v error -y -i '" + wav + "' -c:a aac -b:a 256k '" + d + "/ref.m4a'");
                                        });
  BenchReport("encode_m4a_s", ours, "s", "ffmpeg -c:a aac -b:a 256k", ref);
  AudioLib::FreeOutput();
  if (!written || QFileInfo(ourOpus).size() < 1000000 || QFileInfo(ourM4a).size() < 3000000) {
    std::fprintf(stderr, "bench_formats: a writer did not write its song\n");
    return 1;
  }
  return 0;
}
