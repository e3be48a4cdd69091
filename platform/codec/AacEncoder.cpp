#include "platform/codec/AacEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}
#include <cstring>

#include "platform/codec/FfmpegInput.h"

namespace {
constexpr int kRate = 44100;
constexpr int kIoBytes = 64 * 1024;

QString AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return QString::fromUtf8(text);
}
} // namespace

TAacEncoder::TAacEncoder() = default;
TAacEncoder::~TAacEncoder() { Close(); }

bool TAacEncoder::Fail(const QString &why) {
  if (error_.isEmpty())
    error_ = why;
  return false;
}

int TAacEncoder::WriteBytes(void *self, uint8_t *data, int bytes) {
  auto *e = static_cast<TAacEncoder *>(self);
  if (e->file_.Write(data, bytes))
    return bytes;
  e->Fail(e->file_.Error());
  return AVERROR(EIO);
}

// The muxer comes back to patch the size of the media data.
int64_t TAacEncoder::SeekTo(void *self, int64_t offset, int whence) {
  auto *e = static_cast<TAacEncoder *>(self);
  if (whence & AVSEEK_SIZE)
    return e->file_.Size();
  whence &= ~AVSEEK_FORCE;
  const int64_t at = whence == SEEK_SET ? offset
                     : whence == SEEK_CUR ? e->file_.Pos() + offset
                                          : e->file_.Size() + offset;
  return e->file_.Seek(at) ? at : AVERROR(EIO);
}

bool TAacEncoder::Open(const QString &path, int kbps) {
  Ffmpeg::Quiet();
  createFailed_ = false;
  error_.clear();
  if (!file_.Open(path)) {
    createFailed_ = true;
    return Fail(file_.Error());
  }
  const AVCodec *aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!aac)
    return Fail("FFmpeg has no AAC encoder");
  // "ipod" is FFmpeg's MP4 muxer as .m4a files are written.
  if (avformat_alloc_output_context2(&fmt_, nullptr, "ipod", nullptr) < 0 || !fmt_)
    return Fail("FFmpeg has no MP4 muxer");
  auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBytes));
  io_ = buffer ? avio_alloc_context(buffer, kIoBytes, 1, this, nullptr, WriteBytes, SeekTo) : nullptr;
  if (!io_) {
    av_free(buffer);
    return Fail("out of memory");
  }
  fmt_->pb = io_;
  fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
  codec_ = avcodec_alloc_context3(aac);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  AVStream *st = avformat_new_stream(fmt_, nullptr);
  if (!codec_ || !frame_ || !packet_ || !st)
    return Fail("out of memory");
  codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  codec_->sample_rate = kRate;
  codec_->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
  codec_->bit_rate = int64_t(kbps) * 1000;
  codec_->time_base = AVRational{1, kRate};
  if (fmt_->oformat->flags & AVFMT_GLOBALHEADER)
    codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int r = avcodec_open2(codec_, aac, nullptr);
  if (r < 0)
    return Fail("the AAC encoder refused: " + AvError(r));
  frameSize_ = codec_->frame_size > 0 ? codec_->frame_size : 1024;
  delay_ = codec_->initial_padding;
  st->time_base = AVRational{1, kRate};
  if ((r = avcodec_parameters_from_context(st->codecpar, codec_)) < 0 ||
      (r = avformat_write_header(fmt_, nullptr)) < 0)
    return Fail(error_.isEmpty() ? AvError(r) : error_);
  headerWritten_ = true;
  return true;
}

// One frame of what waits (a short last one at the end) to the encoder, and
// its packets to the file.
bool TAacEncoder::EncodeFrame(bool last) {
  const int n = int(std::min<size_t>(left_.size(), size_t(frameSize_)));
  if (n == 0 || (!last && n < frameSize_))
    return true;
  av_frame_unref(frame_);
  frame_->format = AV_SAMPLE_FMT_FLTP;
  frame_->sample_rate = kRate;
  frame_->nb_samples = n;
  av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
  if (av_frame_get_buffer(frame_, 0) < 0)
    return Fail("out of memory");
  std::memcpy(frame_->data[0], left_.data(), size_t(n) * sizeof(float));
  std::memcpy(frame_->data[1], right_.data(), size_t(n) * sizeof(float));
  left_.erase(left_.begin(), left_.begin() + n);
  right_.erase(right_.begin(), right_.begin() + n);
  frame_->pts = sent_;
  sent_ += n;
  const int r = avcodec_send_frame(codec_, frame_);
  return r < 0 ? Fail("the AAC encoder failed: " + AvError(r)) : Drain();
}

bool TAacEncoder::Drain() {
  for (;;) {
    int r = avcodec_receive_packet(codec_, packet_);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
      return true;
    if (r < 0)
      return Fail("the AAC encoder failed: " + AvError(r));
    packet_->stream_index = 0;
    coded_ += frameSize_; // a packet's duration leaves out the padding it holds
    av_packet_rescale_ts(packet_, codec_->time_base, fmt_->streams[0]->time_base);
    r = av_write_frame(fmt_, packet_);
    av_packet_unref(packet_);
    if (r < 0)
      return Fail(error_.isEmpty() ? AvError(r) : error_);
  }
}

bool TAacEncoder::Write(const int16_t *pcm, qint64 frames) {
  if (!headerWritten_)
    return Fail("not open");
  for (qint64 i = 0; i < frames; ++i) {
    left_.push_back(pcm[2 * i] / 32768.0f);
    right_.push_back(pcm[2 * i + 1] / 32768.0f);
    if (qint64(left_.size()) == frameSize_ && !EncodeFrame(false))
      return false;
  }
  given_ += frames;
  return true;
}

bool TAacEncoder::Finish() {
  if (!headerWritten_)
    return Fail("not open");
  bool ok = EncodeFrame(true);
  // What the encoder still holds: its delay's worth of frames.
  ok = ok && avcodec_send_frame(codec_, nullptr) >= 0 && Drain();
  if (ok) {
    const int r = av_write_trailer(fmt_);
    ok = r >= 0 || Fail(error_.isEmpty() ? AvError(r) : error_);
  }
  headerWritten_ = false;
  Close();
  return ok && error_.isEmpty();
}

void TAacEncoder::Close() {
  if (io_) {
    avio_flush(io_);
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  avformat_free_context(fmt_);
  fmt_ = nullptr;
  avcodec_free_context(&codec_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  if (file_.IsOpen() && !file_.Close())
    Fail(file_.Error());
}
