// korvane-convert: one file.
#include "convert/CliConvert.h"

#include <QFile>
#include <QtEndian>
#include <vector>

#include "platform/AudioLib.h"
#include "platform/BladeEnc.h"

using namespace AudioLib;

namespace CliConvert {
namespace {

struct TStreamOwner {
  Handle h;
  ~TStreamOwner() {
    if (h)
      StreamFree(h);
  }
};

QString OpenFailure() {
  switch (LastError()) {
  case ErrFileOpen:
    return "cannot be read";
  case ErrFileForm:
    return "not an MP3 or WAV file, or damaged";
  default:
    return QString("cannot be decoded (error %1)").arg(LastError());
  }
}

} // namespace

qint64 SourceLength(const QString &source, QString *why) {
  const TStreamOwner s{StreamCreateFile(source, FlagDecode)};
  if (!s.h) {
    *why = OpenFailure();
    return -1;
  }
  return qMax<qint64>(0, ChannelLengthBytes(s.h));
}

bool ConvertFile(const TPlanned &job, const TMp3Choice &mp3, const QString &temp,
                 const TProgress &progress, QString *why) {
  const TStreamOwner s{StreamCreateFile(job.Source, FlagDecode)};
  if (!s.h) {
    *why = OpenFailure();
    return false;
  }
  QFile out(temp);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    *why = "cannot create " + temp + ": " + out.errorString();
    return false;
  }
  if (job.To == TTarget::Wav) {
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
    out.write("RIFF" + u32(0) + "WAVEfmt " + u32(16) + u16(1) + u16(2) + u32(44100) + u32(176400) +
              u16(4) + u16(16) + "data" + u32(0));
    std::vector<char> block(40960);
    while (ChannelState(s.h) != StateStopped) {
      const qint64 n = ChannelReadData(s.h, block.data(), qint64(block.size()));
      if (n > 0 && out.write(block.data(), n) != n) {
        *why = "cannot write " + temp + ": " + out.errorString();
        return false;
      }
      if (!progress(qMax<qint64>(0, n)))
        return false;
    }
    const qint64 data = out.pos() - 44;
    out.seek(4);
    out.write(u32(quint32(data + 36)));
    out.seek(40);
    out.write(u32(quint32(data)));
    if (!out.flush()) {
      *why = "cannot write " + temp + ": " + out.errorString();
      return false;
    }
    return true;
  }
  BladeEnc::TConfig cfg{BladeEnc::KindMp3, 44100, 0, uint16_t(mp3.BitRate), mp3.Private, mp3.Crc,
                        0, mp3.Original};
  uint32_t chunk = 0, size = 0, n = 0;
  BladeEnc::Stream st = 0;
  if (BladeEnc::beInitStream(&cfg, &chunk, &size, &st) != 0) {
    *why = "the encoder refused";
    return false;
  }
  std::vector<int16_t> pcm(chunk);
  std::vector<uint8_t> buf(size);
  bool ok = true;
  while (ok && ChannelState(s.h) != StateStopped) {
    const qint64 got = ChannelReadData(s.h, pcm.data(), qint64(chunk) * 2);
    ok = BladeEnc::beEncodeChunk(st, uint32_t(qMax<qint64>(0, got) / 2), pcm.data(), buf.data(),
                                 &n) == 0 &&
         out.write(reinterpret_cast<char *>(buf.data()), n) == n && progress(qMax<qint64>(0, got));
  }
  ok = ok && BladeEnc::beDeinitStream(st, buf.data(), &n) == 0 &&
       out.write(reinterpret_cast<char *>(buf.data()), n) == n &&
       BladeEnc::beInfoTag(st, buf.data(), size, &n) == 0 && out.seek(0) &&
       out.write(reinterpret_cast<char *>(buf.data()), n) == n && out.flush();
  BladeEnc::beCloseStream(st);
  if (!ok)
    *why = "encoding or writing failed";
  return ok;
}

} // namespace CliConvert
