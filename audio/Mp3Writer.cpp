#include "audio/Mp3Writer.h"

#include "platform/base/FileExists.h"
#include "platform/codec/BladeEnc.h"
#include "platform/codec/StereoFeed.h"
#include "platform/tags/TagBlocks.h"

TMp3Writer::TMp3Writer(const TMp3Choice &choice) : choice_(choice) {}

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

QString TMp3Writer::Notice() const { return feed_ ? feed_->Notice() : QString(); }

TWriteError TMp3Writer::Open(const QString &dest, const QString &source, const TPcmFormat &format, qint64) {
  Abort();
  if (!BladeEnc::Loaded())
    return TWriteError::InterfaceError;
  if (!source.isEmpty() && SameFile(dest, source))
    return TWriteError::DestinationFile;
  if (!file_.Open(dest))
    return FileFailed(TWriteError::DestinationFile);
  feed_ = std::make_unique<TStereoFeed>(format, TStereoFeed::Mp3Rate(format.Rate));
  BladeEnc::TConfig cfg{};
  cfg.Kind = BladeEnc::KindMp3;
  cfg.SampleRate = uint32_t(feed_->Rate());
  const bool joint = choice_.JointStereo || choice_.Vbr != TMp3Choice::NoVbr;
  cfg.Mode = format.Channels == 1 ? 3 : joint ? 1 : 0; // mono, joint stereo, stereo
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

TWriteError TMp3Writer::Encode(bool all) {
  std::vector<int16_t> &pcm = feed_->Out();
  size_t at = 0;
  while (pcm.size() - at >= chunkSamples_ || (all && at < pcm.size())) {
    const uint32_t samples = uint32_t(qMin<size_t>(chunkSamples_, pcm.size() - at));
    uint32_t n = 0;
    if (BladeEnc::beEncodeChunk(stream_, samples, pcm.data() + at, out_.data(), &n) != 0) {
      Abort();
      return TWriteError::EncodingError;
    }
    if (n && !file_.Write(out_.data(), n))
      return FileFailed(TWriteError::WritingMp3);
    at += samples;
  }
  pcm.erase(pcm.begin(), pcm.begin() + qint64(at));
  return TWriteError::None;
}

TWriteError TMp3Writer::Write(const double *samples, qint64 frames) {
  if (!stream_)
    return TWriteError::EncodingError;
  if (!feed_->Push(samples, frames)) {
    Abort();
    return TWriteError::EncodingError;
  }
  return Encode(false);
}

TWriteError TMp3Writer::Finish() {
  if (!stream_)
    return TWriteError::ClosingStream;
  if (!feed_->Flush()) {
    Abort();
    return TWriteError::EncodingError;
  }
  if (const TWriteError e = Encode(true); e != TWriteError::None)
    return e;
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
