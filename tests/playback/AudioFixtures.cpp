#include "AudioFixtures.h"
#include "RefAudio.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <cmath>
#include <dlfcn.h>
#include <lame/lame.h>
#include <sndfile.h>
#include <vector>

namespace {
std::vector<float> SineFrames(const TSine &s) {
  const qint64 frames = qint64(std::llround(s.seconds * s.rate));
  std::vector<float> pcm(size_t(frames * s.channels));
  for (qint64 i = 0; i < frames; ++i) {
    const double v = std::sin(2 * M_PI * s.hz * double(i) / s.rate);
    for (int c = 0; c < s.channels; ++c)
      pcm[size_t(i * s.channels + c)] = float(v * (c == 0 ? s.ampLeft : s.ampRight));
  }
  return pcm;
}
} // namespace

void WriteWav(const QString &path, const TSine &sine, int sfFormat) {
  SF_INFO info{};
  info.samplerate = sine.rate;
  info.channels = sine.channels;
  info.format = sfFormat;
  SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  if (!f)
    qFatal("cannot write %s", qPrintable(path));
  const std::vector<float> pcm = SineFrames(sine);
  sf_writef_float(f, pcm.data(), sf_count_t(pcm.size() / size_t(sine.channels)));
  sf_close(f);
}

namespace {
bool EncodeMp3(const QString &path, const std::vector<int16_t> &pcm16, int rate, int kbps,
               bool freeFormat) {
  const TLameLib lame;
  if (!lame.lib)
    return false;
  lame_global_flags *gf = lame.lame_init_();
  lame.lame_set_in_samplerate_(gf, rate);
  lame.lame_set_num_channels_(gf, 2);
  lame.lame_set_brate_(gf, kbps);
  lame.lame_set_free_format_(gf, freeFormat);
  lame.lame_init_params_(gf);
  const int frames = int(pcm16.size() / 2);
  std::vector<short> in(pcm16.begin(), pcm16.end());
  std::vector<unsigned char> out(size_t(frames) * 5 / 4 + 7200 * 2);
  int n = lame.lame_encode_buffer_interleaved_(gf, in.data(), frames, out.data(), int(out.size()));
  n += lame.lame_encode_flush_(gf, out.data() + n, int(out.size()) - n);
  // The first frame holds the encoder's delay and padding, so decoders know
  // the exact length.
  unsigned char tag[4096];
  const size_t tagLen = lame.lame_get_lametag_frame_(gf, tag, sizeof tag);
  if (tagLen > 0 && tagLen <= size_t(n))
    std::copy(tag, tag + tagLen, out.begin());
  lame.lame_close_(gf);
  WriteBytes(path, QByteArray(reinterpret_cast<const char *>(out.data()), n));
  return true;
}
} // namespace

bool WriteMp3(const QString &path, const TSine &sine, int kbps, bool freeFormat) {
  TSine stereo = sine;
  stereo.channels = 2;
  const std::vector<float> pcm = SineFrames(stereo);
  std::vector<int16_t> pcm16(pcm.size());
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm16[i] = int16_t(std::lrint(pcm[i] * 32767));
  return EncodeMp3(path, pcm16, sine.rate, kbps, freeFormat);
}

bool WriteMp3Pcm(const QString &path, const std::vector<int16_t> &pcm, int rate, int kbps) {
  return EncodeMp3(path, pcm, rate, kbps, false);
}

void WriteWavPcm(const QString &path, const std::vector<int16_t> &pcm, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  if (!f)
    qFatal("cannot write %s", qPrintable(path));
  sf_writef_short(f, pcm.data(), sf_count_t(pcm.size() / 2));
  sf_close(f);
}

void WriteSilentWav(const QString &path, qint64 dataBytes) {
  auto u32 = [](quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
  };
  auto u16 = [](quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
  };
  QByteArray h = "RIFF" + u32(quint32(36 + dataBytes)) + "WAVEfmt " + u32(16) + u16(1) + u16(2) +
                 u32(44100) + u32(176400) + u16(4) + u16(16) + "data" + u32(quint32(dataBytes));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    qFatal("cannot write %s", qPrintable(path));
  f.write(h);
  f.resize(44 + dataBytes);
}

bool FfmpegEncode(const QString &source, const QString &dest, const QStringList &args) {
  QProcess p;
  p.start("ffmpeg", QStringList{"-v", "error", "-y", "-i", source} + args + QStringList{dest});
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::vector<int16_t> FfmpegDecoded(const QString &path) {
  QProcess p;
  p.start("ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-ar", "44100", "-ac", "2", "-"});
  p.waitForFinished(60000);
  const QByteArray b = p.readAllStandardOutput();
  const auto *s = reinterpret_cast<const int16_t *>(b.constData());
  return std::vector<int16_t>(s, s + b.size() / 2);
}

void WriteBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    qFatal("cannot write %s", qPrintable(path));
  f.write(bytes);
}

QByteArray ReadBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
