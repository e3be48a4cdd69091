#include "platform/codec/OpusEncoder.h"

#include <opusenc.h>

void TOpusEncoder::TFree::operator()(OggOpusEnc *e) const { ope_encoder_destroy(e); }

TOpusEncoder::TOpusEncoder() = default;
TOpusEncoder::~TOpusEncoder() {
  enc_.reset();
  file_.Close();
}

bool TOpusEncoder::Fail(const QString &why) {
  if (error_.isEmpty())
    error_ = why;
  return false;
}

// libopusenc hands over each finished page; a write the disk refuses stops
// the stream, with the system's reason kept.
int TOpusEncoder::WritePage(void *self, const unsigned char *data, int bytes) {
  auto *e = static_cast<TOpusEncoder *>(self);
  if (e->file_.Write(data, bytes))
    return 0;
  e->writeFailed_ = true;
  e->Fail(e->file_.Error());
  return 1;
}

int TOpusEncoder::ClosePages(void *self) {
  auto *e = static_cast<TOpusEncoder *>(self);
  if (e->file_.Close())
    return 0;
  e->Fail(e->file_.Error());
  return 1;
}

bool TOpusEncoder::Open(const QString &path, int kbps, const TComments &comments) {
  createFailed_ = writeFailed_ = false;
  error_.clear();
  if (!file_.Open(path)) {
    createFailed_ = true;
    return Fail(file_.Error());
  }
  const std::unique_ptr<OggOpusComments, void (*)(OggOpusComments *)> tags(ope_comments_create(),
                                                                         ope_comments_destroy);
  if (!tags)
    return Fail("out of memory");
  for (const auto &[name, value] : comments)
    ope_comments_add(tags.get(), name.c_str(), value.c_str());
  static const OpusEncCallbacks callbacks{WritePage, ClosePages};
  int error = OPE_OK;
  enc_.reset(ope_encoder_create_callbacks(&callbacks, this, tags.get(), 44100, 2, 0, &error));
  if (!enc_)
    return Fail(ope_strerror(error));
  // The input is 16-bit: the encoder spends nothing on what lies below it.
  if ((error = ope_encoder_ctl(enc_.get(), OPUS_SET_BITRATE(kbps * 1000))) != OPE_OK ||
      (error = ope_encoder_ctl(enc_.get(), OPUS_SET_LSB_DEPTH(16))) != OPE_OK ||
      (error = ope_encoder_ctl(enc_.get(), OPE_SET_HEADER_GAIN(0))) != OPE_OK)
    return Fail(ope_strerror(error));
  return true;
}

bool TOpusEncoder::Write(const int16_t *pcm, int frames) {
  if (!enc_)
    return Fail("not open");
  const int r = ope_encoder_write(enc_.get(), pcm, frames);
  return r == OPE_OK && !writeFailed_ ? true : Fail(ope_strerror(r));
}

bool TOpusEncoder::Finish() {
  if (!enc_)
    return Fail("not open");
  const int r = ope_encoder_drain(enc_.get());
  enc_.reset();
  if (!file_.Close()) // where libopusenc did not close it itself
    Fail(file_.Error());
  if (r != OPE_OK || writeFailed_)
    return Fail(ope_strerror(r));
  return error_.isEmpty();
}
