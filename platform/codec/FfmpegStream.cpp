#include "platform/codec/FfmpegStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

using Ffmpeg::TError;

namespace {
constexpr int kOutRate = 44100;
// Output frames a fresh resampler is run before a seek's target, so that
// its filter holds what a straight read's holds there: far more than the
// filter's reach, which is some 20 source samples each side.
constexpr qint64 kResampleLead = 1024;
// A data end this close to the stated length is padded with silence up to
// it (the resampler's rounding); one further off is a file cut short.
constexpr qint64 kPadFrames = kOutRate / 10;
// Undecodable packets in a row after which the rest of a file is given up.
constexpr int kMaxBadPackets = 100;

// The samples iTunSMPB counts: its fourth field, after the zero, the encoder
// delay and the padding, all hexadecimal. 0 without one.
qint64 ItunesSampleCount(const AVDictionary *meta) {
  const AVDictionaryEntry *e = av_dict_get(meta, "iTunSMPB", nullptr, 0);
  unsigned zero = 0, delay = 0, padding = 0;
  unsigned long long samples = 0;
  if (!e || std::sscanf(e->value, " %x %x %x %llx", &zero, &delay, &padding, &samples) != 4)
    return 0;
  return qint64(std::min<unsigned long long>(samples, 1ULL << 40));
}
} // namespace

std::unique_ptr<TFfmpegStream> TFfmpegStream::Open(const std::string &path, TError *why) {
  TError error = TError::None;
  auto in = Ffmpeg::TInput::OpenFile(path, &error);
  return Started(std::move(in), error, why);
}

std::unique_ptr<TFfmpegStream> TFfmpegStream::OpenBytes(const QByteArray &bytes, TError *why) {
  TError error = TError::None;
  auto in = Ffmpeg::TInput::OpenBytes(bytes, &error);
  return Started(std::move(in), error, why);
}

std::unique_ptr<TFfmpegStream> TFfmpegStream::Started(std::unique_ptr<Ffmpeg::TInput> in,
                                                      TError error, TError *why) {
  std::unique_ptr<TFfmpegStream> s;
  if (in)
    s = Start(std::move(in), &error);
  if (why)
    *why = error;
  return s;
}

std::unique_ptr<TFfmpegStream> TFfmpegStream::Start(std::unique_ptr<Ffmpeg::TInput> in, TError *why) {
  std::unique_ptr<TFfmpegStream> s(new TFfmpegStream(std::move(in)));
  if (!s->OpenCodec()) {
    *why = TError::Unsupported;
    return nullptr;
  }
  s->ScanLength();
  // The first frame tells the rate and where the song's first sample lies;
  // a file whose audio never decodes fails here, not once it plays.
  if (!s->NextFrame() || s->frame_->sample_rate <= 0 || s->frame_->nb_samples <= 0) {
    *why = TError::Damaged;
    return nullptr;
  }
  s->rate_ = s->frame_->sample_rate;
  s->startPts_ = s->frame_->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : s->frame_->best_effort_timestamp;
  s->length_ = av_rescale_rnd(s->SourceLength(), kOutRate, s->rate_, AV_ROUND_NEAR_INF);
  if (s->length_ <= 0 || !s->MakeResampler() || !s->Convert(0)) {
    *why = TError::Damaged;
    return nullptr;
  }
  *why = TError::None;
  return s;
}

void TFfmpegStream::TLayoutFree::operator()(AVChannelLayout *l) const {
  av_channel_layout_uninit(l);
  delete l;
}

TFfmpegStream::~TFfmpegStream() {
  swr_free(&swr_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
}

bool TFfmpegStream::OpenCodec() {
  const AVStream *st = in_->Stream();
  const AVCodec *decoder = avcodec_find_decoder(st->codecpar->codec_id);
  codec_ = avcodec_alloc_context3(decoder);
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (!codec_ || !packet_ || !frame_ || avcodec_parameters_to_context(codec_, st->codecpar) < 0)
    return false;
  codec_->pkt_timebase = st->time_base;
  return avcodec_open2(codec_, decoder, nullptr) >= 0;
}

// Where no header states the whole length, the packets' durations add up to
// it: a chained Ogg file (streams one after another, whose timestamps start
// again at each, so that its duration is its last stream's), and a raw AAC
// stream, whose duration is only estimated from its bit rate. Reads the
// container through, none of the audio, and goes back to its start.
void TFfmpegStream::ScanLength() {
  const AVFormatContext *fmt = in_->Format();
  const bool ogg = std::strcmp(fmt->iformat->name, "ogg") == 0;
  if (!ogg && fmt->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE)
    return;
  // On an input of its own: a seek back to the start leaves Ogg's reader
  // in the middle of its first packets.
  const std::unique_ptr<Ffmpeg::TInput> scan = in_->Again();
  if (!scan)
    return;
  int64_t total = 0, chainEnd = 0, last = INT64_MIN;
  int chains = 1;
  while (av_read_frame(scan->Format(), packet_) >= 0) {
    if (packet_->stream_index == scan->StreamIndex() && packet_->pts != AV_NOPTS_VALUE) {
      if (packet_->pts < last) { // the next stream of a chain
        total += chainEnd;
        ++chains;
      }
      last = packet_->pts;
      chainEnd = packet_->pts + packet_->duration;
    }
    av_packet_unref(packet_);
  }
  total += chainEnd;
  if (!ogg || chains > 1)
    scanned_ = std::max<int64_t>(total, 0);
  chained_ = chains > 1;
}

qint64 TFfmpegStream::SourceLength() const {
  const AVFormatContext *fmt = in_->Format();
  const AVStream *st = in_->Stream();
  if (scanned_ > 0)
    return av_rescale_q(scanned_, st->time_base, AVRational{1, rate_});
  // The count that an MP4's encoder wrote: the stated duration would still
  // hold its padding.
  if (const qint64 n = std::max(ItunesSampleCount(fmt->metadata), ItunesSampleCount(st->metadata)))
    return n;
  // Ogg's duration runs from granule 0, so an Opus stream's counts its pre-skip.
  if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
    return av_rescale_q(st->duration, st->time_base, AVRational{1, rate_}) - st->codecpar->initial_padding;
  if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
    return av_rescale_q(fmt->duration, AV_TIME_BASE_Q, AVRational{1, rate_});
  return 0;
}

bool TFfmpegStream::NextFrame() {
  AVFormatContext *fmt = in_->Format();
  int bad = 0;
  while (bad < kMaxBadPackets) {
    const int r = avcodec_receive_frame(codec_, frame_);
    if (r >= 0)
      return true;
    if (r == AVERROR_EOF)
      break;
    if (r != AVERROR(EAGAIN)) {
      ++bad; // a damaged frame: the decoder goes on with the next packet
      continue;
    }
    if (decoderDone_)
      break;
    if (av_read_frame(fmt, packet_) < 0) {
      decoderDone_ = true;
      avcodec_send_packet(codec_, nullptr); // hands out what it still holds
      continue;
    }
    if (packet_->stream_index == in_->StreamIndex() && avcodec_send_packet(codec_, packet_) < 0)
      ++bad;
    av_packet_unref(packet_);
  }
  return false;
}

bool TFfmpegStream::MakeResampler() {
  swr_free(&swr_);
  AVChannelLayout inLayout{};
  if (frame_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&inLayout, frame_->ch_layout.nb_channels);
  else if (av_channel_layout_copy(&inLayout, &frame_->ch_layout) < 0)
    return false;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  const int r = swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, kOutRate, &inLayout,
                                    AVSampleFormat(frame_->format), frame_->sample_rate, 0, nullptr);
  const bool mono = inLayout.nb_channels == 1;
  if (!inLayout_)
    inLayout_.reset(new AVChannelLayout{});
  av_channel_layout_uninit(inLayout_.get());
  *inLayout_ = inLayout; // owns its map from here on
  inRate_ = frame_->sample_rate;
  inFormat_ = frame_->format;
  if (r < 0 || !swr_)
    return false;
  if (mono) {
    // Both sides get the whole of it, as libsndfile's WAVs do; the default
    // would lower it by 3 dB.
    const double both[2] = {1.0, 1.0};
    swr_set_matrix(swr_, both, 1);
  }
  return swr_init(swr_) >= 0;
}

bool TFfmpegStream::Convert(qint64 from) {
  if (!swr_)
    return false;
  const int n = frame_->nb_samples;
  const qint64 first = next_;
  next_ += n;
  const int skip = int(std::clamp<qint64>(from - first, 0, n));
  if (skip == n)
    return true;
  const auto format = AVSampleFormat(frame_->format);
  const int channels = frame_->ch_layout.nb_channels;
  const int bytes = av_get_bytes_per_sample(format);
  if (bytes <= 0 || channels <= 0)
    return false;
  std::vector<const uint8_t *> planes;
  if (av_sample_fmt_is_planar(format))
    for (int c = 0; c < channels; ++c)
      planes.push_back(frame_->extended_data[c] + size_t(skip) * bytes);
  else
    planes.push_back(frame_->extended_data[0] + size_t(skip) * bytes * channels);
  const int room = swr_get_out_samples(swr_, n - skip);
  if (room < 0)
    return false;
  const size_t had = out_.size();
  out_.resize(had + size_t(room) * 2);
  uint8_t *to = reinterpret_cast<uint8_t *>(out_.data() + had);
  const int got = swr_convert(swr_, &to, room, planes.data(), n - skip);
  out_.resize(had + size_t(std::max(got, 0)) * 2);
  return got >= 0;
}

// The next frames into out_; false when the data are exhausted.
bool TFfmpegStream::Refill() {
  while (!flushed_) {
    if (NextFrame()) {
      if (!placed_) {
        // The first frame after a seek says by its timestamp where it lies.
        const int64_t pts = frame_->best_effort_timestamp;
        const bool known = pts != AV_NOPTS_VALUE;
        next_ = known ? av_rescale_q(pts - startPts_, in_->Stream()->time_base, AVRational{1, rate_}) : 0;
        placed_ = true;
        if (!fromStart_ && (!known || next_ > skipIn_)) {
          // Landed past the target, or cannot tell: read on from the start.
          Restart(skipIn_, dropOut_, true);
          continue;
        }
      }
      if (frame_->sample_rate != inRate_ || frame_->format != inFormat_ ||
          av_channel_layout_compare(&frame_->ch_layout, inLayout_.get()) != 0) {
        // A chained Ogg stream may change its channels: the resampler follows.
        if (!MakeResampler())
          return false;
      }
      if (!Convert(skipIn_))
        return false;
    } else {
      // What the resampler still holds (none when a frame of a shape it
      // cannot take ended it).
      const int room = swr_ ? swr_get_out_samples(swr_, 0) : 0;
      const size_t had = out_.size();
      out_.resize(had + size_t(std::max(room, 0)) * 2);
      uint8_t *to = reinterpret_cast<uint8_t *>(out_.data() + had);
      const int got = room > 0 ? swr_convert(swr_, &to, room, nullptr, 0) : 0;
      out_.resize(had + size_t(std::max(got, 0)) * 2);
      flushed_ = true;
    }
    if (out_.size() > outAt_)
      return true;
  }
  return false;
}

qint64 TFfmpegStream::Read(int16_t *out, qint64 frames) {
  frames = std::min(frames, length_ - pos_);
  qint64 got = 0;
  while (got < frames) {
    if (outAt_ >= out_.size()) {
      out_.clear();
      outAt_ = 0;
      if (!Refill())
        break;
      continue;
    }
    const qint64 avail = qint64(out_.size() - outAt_) / 2;
    if (dropOut_ > 0) {
      const qint64 d = std::min(avail, dropOut_);
      outAt_ += size_t(d) * 2;
      dropOut_ -= d;
      continue;
    }
    const qint64 n = std::min(avail, frames - got);
    std::memcpy(out + got * 2, out_.data() + outAt_, size_t(n) * 4);
    outAt_ += size_t(n) * 2;
    got += n;
  }
  if (got < frames && length_ - pos_ - got <= kPadFrames) {
    std::memset(out + got * 2, 0, size_t(frames - got) * 4);
    got = frames;
  }
  pos_ += got;
  return got;
}

void TFfmpegStream::Restart(qint64 sourceSample, qint64 dropOut, bool fromStart) {
  AVFormatContext *fmt = in_->Format();
  const AVStream *st = in_->Stream();
  // Lossy codecs need the frames before the target to decode it as a
  // straight read does: Opus asks for 80 ms, MDCT codecs one frame.
  const qint64 preroll = rate_ / 4;
  // Timestamps coarser than a sample (ASF counts milliseconds), or ones that
  // start again with each stream of a chain, cannot place a frame exactly:
  // such files are decoded from their start.
  fromStart = fromStart || chained_ || int64_t(st->time_base.num) * rate_ > st->time_base.den;
  // Before the first sample, to read the song's first packets as a straight
  // read does, encoder delay included: libavformat then lands on its first packet.
  const qint64 from = fromStart ? -preroll : sourceSample - preroll;
  const int64_t ts = startPts_ + av_rescale_q(from, AVRational{1, rate_}, st->time_base);
  // From the start, the file is opened anew: its reader then gives the first
  // packets as on opening, the encoder delay marked for dropping.
  std::unique_ptr<Ffmpeg::TInput> again = fromStart ? in_->Again() : nullptr;
  if (again)
    in_ = std::move(again);
  else if (avformat_seek_file(fmt, in_->StreamIndex(), INT64_MIN, ts, ts, 0) < 0 &&
           avformat_seek_file(fmt, in_->StreamIndex(), INT64_MIN, ts, INT64_MAX, 0) < 0)
    av_seek_frame(fmt, -1, 0, AVSEEK_FLAG_BYTE);
  avcodec_flush_buffers(codec_);
  MakeResampler();
  out_.clear();
  outAt_ = 0;
  decoderDone_ = flushed_ = false;
  skipIn_ = sourceSample;
  dropOut_ = dropOut;
  // Its timestamp places the first frame; from the start, one without any
  // is the song's first sample, as on opening.
  placed_ = false;
  fromStart_ = from <= 0;
  next_ = 0;
}

bool TFfmpegStream::Seek(qint64 frame) {
  if (frame < 0 || frame > length_)
    return false;
  qint64 start = frame, source = frame;
  if (rate_ != kOutRate) {
    // The resampler starts afresh where a source sample meets an output
    // frame exactly, so that its phase there is a straight read's.
    const qint64 g = std::gcd<qint64>(rate_, kOutRate);
    const qint64 outStep = kOutRate / g, inStep = rate_ / g;
    const qint64 steps = std::max<qint64>(0, frame - kResampleLead) / outStep;
    start = steps * outStep;
    source = steps * inStep;
  }
  Restart(source, frame - start, false);
  pos_ = frame;
  return true;
}
