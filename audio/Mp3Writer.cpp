#include "audio/Mp3Writer.h"

#include "platform/base/FileExists.h"
#include "platform/codec/BladeEnc.h"
#include "platform/tags/TagBlocks.h"

TMp3Writer::~TMp3Writer() { Abort(); }

void TMp3Writer::Abort() {
  if (stream_)
    BladeEnc::beCloseStream(stream_);
  stream_ = 0;
  file_.Close();
}

TWriteError TMp3Writer::FileFailed(TWriteError error) {
  NoteCause(file_.Error());
  Abort();
  return error;
}

TWriteError TMp3Writer::Open(const QString &dest, const QString &source) {
  Abort();
  if (!BladeEnc::Loaded())
    return TWriteError::InterfaceError;
  if (!source.isEmpty() && SameFile(dest, source))
    return TWriteError::DestinationFile;
  if (!file_.Open(dest))
    return FileFailed(TWriteError::DestinationFile);
  BladeEnc::TConfig cfg{};
  cfg.Kind = BladeEnc::KindMp3;
  cfg.SampleRate = 44100;
  cfg.Mode = 0; // stereo
  cfg.BitRate = uint16_t(choice_.BitRate);
  cfg.Private = choice_.Private ? 1 : 0;
  cfg.Crc = choice_.Crc ? 1 : 0;
  cfg.Copyright = 0;
  cfg.Original = choice_.Original ? 1 : 0;
  BladeEnc::Stream s = 0;
  const uint32_t started =
      choice_.Vbr == TMp3Choice::NoVbr
          ? BladeEnc::beInitStream(&cfg, &chunkSamples_, &bufferSize_, &s)
          : BladeEnc::beInitStreamVbr(&cfg, choice_.Vbr, &chunkSamples_, &bufferSize_, &s);
  if (started != 0) {
    file_.Close();
    return TWriteError::InitializingStream;
  }
  stream_ = s;
  out_.resize(bufferSize_);
  const QByteArray id3 = TagBlocks::Id3v2(Tags());
  if (!file_.Write(id3.constData(), id3.size()))
    return FileFailed(TWriteError::WritingMp3);
  firstFrame_ = id3.size();
  return TWriteError::None;
}

TWriteError TMp3Writer::Write(const int16_t *pcm, qint64 bytes) {
  if (!stream_)
    return TWriteError::EncodingError;
  uint32_t n = 0;
  if (BladeEnc::beEncodeChunk(stream_, uint32_t(bytes / 2), pcm, out_.data(), &n) != 0) {
    Abort();
    return TWriteError::EncodingError;
  }
  if (n && !file_.Write(out_.data(), n))
    return FileFailed(TWriteError::WritingMp3);
  return TWriteError::None;
}

TWriteError TMp3Writer::Finish() {
  if (!stream_)
    return TWriteError::ClosingStream;
  uint32_t bytes = 0;
  if (BladeEnc::beDeinitStream(stream_, out_.data(), &bytes) != 0) {
    Abort();
    return TWriteError::ClosingStream;
  }
  bool ok = !bytes || file_.Write(out_.data(), bytes);
  // The tag frame takes the place of the silent first frame the encoder left
  // for it, so decoders know the exact length.
  uint32_t tagBytes = 0;
  if (ok && BladeEnc::beInfoTag(stream_, out_.data(), uint32_t(out_.size()), &tagBytes) == 0 &&
      tagBytes > 0 && tagBytes <= file_.Size() - firstFrame_)
    ok = file_.Seek(firstFrame_) && file_.Write(out_.data(), tagBytes);
  ok = file_.Close() && ok;
  if (!ok)
    return FileFailed(TWriteError::FinalizingMp3);
  Abort();
  return TWriteError::None;
}
