#include "platform/codec/FfmpegInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}
#include <algorithm>
#include <ogg/ogg.h>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/codec/ReadAheadFile.h"

namespace Ffmpeg {

void Quiet() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

QString ErrorText(TError e) {
  switch (e) {
  case TError::None:
    return QString();
  case TError::Unreadable:
    return QStringLiteral("cannot be read");
  case TError::Damaged:
    return QStringLiteral("damaged or cut short");
  case TError::NoAudio:
    return QStringLiteral("holds no audio stream");
  case TError::Protected:
    return QStringLiteral("protected (DRM): it cannot be decoded");
  case TError::Unsupported:
    return QStringLiteral("its audio codec is not supported");
  }
  return QString();
}

struct TInput::TSource {
  virtual ~TSource() = default;
  // As read(2) and lseek(2); Size is -1 when unknown.
  virtual int Read(uint8_t *to, int bytes) = 0;
  virtual int64_t Seek(int64_t offset, int whence) = 0;
  virtual int64_t Size() = 0;
  // A source of the same bytes from their start; null when they cannot be read again.
  virtual std::unique_ptr<TSource> Again() const = 0;
};

namespace {

class TFileSource : public TInput::TSource {
public:
  TFileSource(std::unique_ptr<TReadAheadFile> f, std::string path) : f_(std::move(f)), path_(std::move(path)) {}
  std::unique_ptr<TSource> Again() const override {
    std::unique_ptr<TReadAheadFile> f = TReadAheadFile::Open(path_);
    return f ? std::make_unique<TFileSource>(std::move(f), path_) : nullptr;
  }
  int Read(uint8_t *to, int bytes) override { return int(f_->Read(to, size_t(bytes))); }
  int64_t Seek(int64_t offset, int whence) override { return f_->Seek(off_t(offset), whence); }
  int64_t Size() override { return f_->Size(); }

private:
  std::unique_ptr<TReadAheadFile> f_;
  std::string path_;
};

class TMemorySource : public TInput::TSource {
public:
  explicit TMemorySource(QByteArray b) : b_(std::move(b)) {}
  std::unique_ptr<TSource> Again() const override { return std::make_unique<TMemorySource>(b_); }
  int Read(uint8_t *to, int bytes) override {
    const int64_t n = std::clamp<int64_t>(int64_t(b_.size()) - pos_, 0, bytes);
    std::memcpy(to, b_.constData() + pos_, size_t(n));
    pos_ += n;
    return int(n);
  }
  int64_t Seek(int64_t offset, int whence) override {
    const int64_t base = whence == SEEK_CUR ? pos_ : whence == SEEK_END ? b_.size() : 0;
    if (base + offset < 0)
      return -1;
    return pos_ = base + offset;
  }
  int64_t Size() override { return b_.size(); }

private:
  QByteArray b_;
  int64_t pos_ = 0;
};

int ReadPacket(void *opaque, uint8_t *buf, int size) {
  const int n = static_cast<TInput::TSource *>(opaque)->Read(buf, size);
  return n > 0 ? n : n == 0 ? AVERROR_EOF : AVERROR(EIO);
}

int64_t SeekTo(void *opaque, int64_t offset, int whence) {
  auto *s = static_cast<TInput::TSource *>(opaque);
  if (whence & AVSEEK_SIZE)
    return s->Size();
  const int64_t at = s->Seek(offset, whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(EINVAL) : at;
}

constexpr int kIoBufferBytes = 32 * 1024;

// Sample entries of encrypted audio in MP4: FairPlay ("drms") and common
// encryption ("enca"), which libavformat reads as streams it cannot decode.
bool IsProtected(const AVStream *st) {
  const uint32_t tag = st->codecpar->codec_tag;
  return tag == MKTAG('d', 'r', 'm', 's') || tag == MKTAG('e', 'n', 'c', 'a') ||
         tag == MKTAG('d', 'r', 'm', 'i');
}

// Every page of an Ogg file checks: libogg's sync loses the page whose
// checksum fails, and says so, where libavformat reads on without it.
bool OggPagesIntact(const TInput &in) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  bool intact = true;
  in.ReadAll([&](const uint8_t *data, int bytes) {
    char *to = ogg_sync_buffer(&sync, bytes);
    if (!to)
      return false;
    std::memcpy(to, data, size_t(bytes));
    ogg_sync_wrote(&sync, bytes);
    ogg_page page;
    for (int r; (r = ogg_sync_pageout(&sync, &page)) != 0;)
      intact = intact && r > 0;
    return intact;
  });
  ogg_sync_clear(&sync);
  return intact;
}

} // namespace

std::unique_ptr<TInput> TInput::OpenFile(const std::string &path, TError *why) {
  std::unique_ptr<TReadAheadFile> f = TReadAheadFile::Open(path);
  if (!f) {
    *why = TError::Unreadable;
    return nullptr;
  }
  return Open(std::make_unique<TFileSource>(std::move(f), path), why);
}

bool TInput::ReadAll(const std::function<bool(const uint8_t *, int)> &take) const {
  std::unique_ptr<TSource> source = source_->Again();
  if (!source)
    return false;
  std::vector<uint8_t> block(kIoBufferBytes * 4);
  for (int n; (n = source->Read(block.data(), int(block.size()))) != 0;) {
    if (n < 0)
      return false;
    if (!take(block.data(), n))
      break;
  }
  return true;
}

std::unique_ptr<TInput> TInput::Again() const {
  std::unique_ptr<TSource> source = source_->Again();
  TError why = TError::None;
  return source ? Open(std::move(source), &why) : nullptr;
}

std::unique_ptr<TInput> TInput::OpenBytes(const QByteArray &bytes, TError *why) {
  return Open(std::make_unique<TMemorySource>(bytes), why);
}

std::unique_ptr<TInput> TInput::Open(std::unique_ptr<TSource> source, TError *why) {
  Quiet();
  std::unique_ptr<TInput> in(new TInput);
  in->source_ = std::move(source);
  auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferBytes));
  if (!buffer || !(in->io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, in->source_.get(),
                                                ReadPacket, nullptr, SeekTo))) {
    av_free(buffer);
    *why = TError::Unreadable;
    return nullptr;
  }
  in->fmt_ = avformat_alloc_context();
  if (!in->fmt_) {
    *why = TError::Unreadable;
    return nullptr;
  }
  in->fmt_->pb = in->io_;
  in->fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (avformat_open_input(&in->fmt_, nullptr, nullptr, nullptr) < 0) {
    // It frees the context on failure.
    *why = TError::Damaged;
    return nullptr;
  }
  int best = av_find_best_stream(in->fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  // Raw streams (ADTS AAC) tell their rate and channels only once a frame is parsed.
  const auto known = [&] {
    const AVCodecParameters *p = in->fmt_->streams[best]->codecpar;
    return p->sample_rate > 0 && p->ch_layout.nb_channels > 0;
  };
  if (best == AVERROR_STREAM_NOT_FOUND || (best >= 0 && !known())) {
    if (avformat_find_stream_info(in->fmt_, nullptr) < 0) {
      *why = TError::Damaged;
      return nullptr;
    }
    best = av_find_best_stream(in->fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  }
  if (best < 0) {
    *why = best == AVERROR_STREAM_NOT_FOUND ? TError::NoAudio : TError::Damaged;
    return nullptr;
  }
  const AVStream *st = in->fmt_->streams[best];
  if (IsProtected(st)) {
    *why = TError::Protected;
    return nullptr;
  }
  if (!avcodec_find_decoder(st->codecpar->codec_id)) {
    *why = TError::Unsupported;
    return nullptr;
  }
  // libavformat passes over an Ogg page whose checksum fails, and with it
  // up to a second of the song: such a file is damaged, as a cut MP4 is.
  if (std::strcmp(in->fmt_->iformat->name, "ogg") == 0 && !OggPagesIntact(*in)) {
    *why = TError::Damaged;
    return nullptr;
  }
  // Only the audio stream's packets are wanted: a video's are dropped unread.
  for (unsigned i = 0; i < in->fmt_->nb_streams; ++i)
    if (int(i) != best)
      in->fmt_->streams[i]->discard = AVDISCARD_ALL;
  in->stream_ = best;
  *why = TError::None;
  return in;
}

AVStream *TInput::Stream() const { return fmt_->streams[stream_]; }

TInput::~TInput() {
  avformat_close_input(&fmt_);
  if (io_) {
    av_freep(&io_->buffer); // libavformat may have replaced the one made here
    avio_context_free(&io_);
  }
}

} // namespace Ffmpeg
