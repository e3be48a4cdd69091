#include "audio/Mp3Writer.h"

#include "platform/BladeEnc.h"
#include "platform/FileExists.h"

TMp3Writer::~TMp3Writer() { Abort(); }

void TMp3Writer::Abort() {
  if (stream_)
    BladeEnc::beCloseStream(stream_);
  stream_ = 0;
  file_.close();
}

QString TMp3Writer::FileFailed(const char *name) {
  // Before the close, which forgets the error.
  if (error_.isEmpty())
    error_ = file_.errorString();
  Abort();
  return name;
}

QString TMp3Writer::Open(const QString &dest, int bitRate, bool crc, bool original, bool priv,
                         const QString &source) {
  Abort();
  error_.clear();
  if (!source.isEmpty() && SameFile(dest, source))
    return "Destination File";
  file_.setFileName(dest);
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return FileFailed("Destination File");
  BladeEnc::TConfig cfg{};
  cfg.Kind = BladeEnc::KindMp3;
  cfg.SampleRate = 44100;
  cfg.Mode = 0; // stereo
  cfg.BitRate = uint16_t(bitRate);
  cfg.Private = priv ? 1 : 0;
  cfg.Crc = crc ? 1 : 0;
  cfg.Copyright = 0;
  cfg.Original = original ? 1 : 0;
  BladeEnc::Stream s = 0;
  if (BladeEnc::beInitStream(&cfg, &chunkSamples_, &bufferSize_, &s) != 0) {
    file_.close();
    return "Initializing Stream";
  }
  stream_ = s;
  out_.resize(bufferSize_);
  return {};
}

QString TMp3Writer::Encode(const int16_t *pcm, int samples, qint64 *written) {
  uint32_t bytes = 0;
  *written = 0;
  if (BladeEnc::beEncodeChunk(stream_, uint32_t(samples), pcm, out_.data(), &bytes) != 0) {
    Abort();
    return "Encoding Error";
  }
  if (bytes && file_.write(reinterpret_cast<const char *>(out_.data()), bytes) != bytes)
    return FileFailed("Writing MP3");
  *written = bytes;
  return {};
}

QString TMp3Writer::Close() {
  uint32_t bytes = 0;
  if (BladeEnc::beDeinitStream(stream_, out_.data(), &bytes) != 0) {
    Abort();
    return "Closing Stream";
  }
  bool ok = !bytes || file_.write(reinterpret_cast<const char *>(out_.data()), bytes) == bytes;
  // The tag frame takes the place of the silent first frame the encoder left
  // for it, so decoders know the exact length.
  uint32_t tagBytes = 0;
  if (ok && BladeEnc::beInfoTag(stream_, out_.data(), uint32_t(out_.size()), &tagBytes) == 0 &&
      tagBytes > 0 && tagBytes <= file_.size())
    ok = file_.seek(0) && file_.write(reinterpret_cast<const char *>(out_.data()), tagBytes) ==
                              tagBytes;
  ok = file_.flush() && ok;
  if (!ok)
    return FileFailed("Finalizing MP3");
  Abort();
  return QString();
}
