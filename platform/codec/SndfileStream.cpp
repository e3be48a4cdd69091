#include "platform/codec/SndfileStream.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <sndfile.h>
#include <soxr.h>

#include "platform/codec/ReadAheadFile.h"

namespace {
constexpr qint64 kChunk = 4096; // source frames per read
// A header outside these is damaged, not a recording: a 2 Hz file would play
// for days and starve the resampler.
constexpr int kMinRate = 1000, kMaxRate = 768000; // Hz
constexpr int kMaxChannels = 64;

// The turns OpenSndfile's callers take, which the stream's own open takes too.
std::mutex &OpenLock() {
  static std::mutex opening;
  return opening;
}

TReadAheadFile &File(void *file) { return *static_cast<TReadAheadFile *>(file); }

// libsndfile reads through these as it would through the file's own calls.
SF_VIRTUAL_IO ReadAheadIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void *f) -> sf_count_t { return File(f).Size(); };
  io.seek = [](sf_count_t offset, int whence, void *f) -> sf_count_t {
    return File(f).Seek(off_t(offset), whence);
  };
  // libsndfile takes any return as a count: an error reads as the end.
  io.read = [](void *to, sf_count_t bytes, void *f) -> sf_count_t {
    return bytes > 0 ? std::max<sf_count_t>(0, File(f).Read(to, size_t(bytes))) : 0;
  };
  io.tell = [](void *f) -> sf_count_t { return File(f).Tell(); };
  return io;
}

int16_t ToInt16(float x) {
  const long v = lrintf(x * 32768.0f);
  return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}
// The speaker bits of libsndfile's channel map; 0 where it has none or one
// WAVE cannot say.
uint32_t ChannelMask(SNDFILE *f, int channels) {
  std::vector<int> map(static_cast<size_t>(channels));
  if (!sf_command(f, SFC_GET_CHANNEL_MAP_INFO, map.data(), int(map.size() * sizeof(int))))
    return 0;
  static const std::pair<int, uint32_t> bits[] = {
      {SF_CHANNEL_MAP_LEFT, 0x1},          {SF_CHANNEL_MAP_RIGHT, 0x2},
      {SF_CHANNEL_MAP_CENTER, 0x4},        {SF_CHANNEL_MAP_LFE, 0x8},
      {SF_CHANNEL_MAP_REAR_LEFT, 0x10},    {SF_CHANNEL_MAP_REAR_RIGHT, 0x20},
      {SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER, 0x40}, {SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER, 0x80},
      {SF_CHANNEL_MAP_REAR_CENTER, 0x100}, {SF_CHANNEL_MAP_SIDE_LEFT, 0x200},
      {SF_CHANNEL_MAP_SIDE_RIGHT, 0x400},  {SF_CHANNEL_MAP_TOP_CENTER, 0x800},
      {SF_CHANNEL_MAP_TOP_FRONT_LEFT, 0x1000}, {SF_CHANNEL_MAP_TOP_FRONT_CENTER, 0x2000},
      {SF_CHANNEL_MAP_TOP_FRONT_RIGHT, 0x4000}, {SF_CHANNEL_MAP_TOP_REAR_LEFT, 0x8000},
      {SF_CHANNEL_MAP_TOP_REAR_CENTER, 0x10000}, {SF_CHANNEL_MAP_TOP_REAR_RIGHT, 0x20000},
      {SF_CHANNEL_MAP_MONO, 0x4}};
  uint32_t mask = 0;
  for (const int position : map) {
    uint32_t bit = 0;
    for (const auto &[p, b] : bits)
      if (p == position)
        bit = b;
    if (!bit || (mask & bit))
      return 0;
    mask |= bit;
  }
  return mask;
}

TPcmFormat NativeFormat(SNDFILE *f, const SF_INFO &info) {
  TPcmFormat format;
  format.Rate = info.samplerate;
  format.Channels = info.channels;
  switch (info.format & SF_FORMAT_SUBMASK) {
  case SF_FORMAT_PCM_S8:
  case SF_FORMAT_PCM_U8:
    format.Bits = 8;
    break;
  case SF_FORMAT_PCM_24:
    format.Bits = 24;
    break;
  case SF_FORMAT_PCM_32:
    format.Bits = 32;
    break;
  case SF_FORMAT_FLOAT:
  case SF_FORMAT_DOUBLE:
    format.Bits = 32;
    format.Float = true;
    break;
  default: // 16 bits, and what compressed WAVs decode to
    format.Bits = 16;
  }
  const uint32_t mask = ChannelMask(f, info.channels);
  format.ChannelMask = mask == DefaultChannelMask(info.channels) ? 0 : mask;
  return format;
}
} // namespace

sf_private_tag *OpenSndfile(const char *path, int mode, SF_INFO *info) {
  const std::lock_guard<std::mutex> lock(OpenLock());
  return sf_open(path, mode, info);
}

void TSndfileStream::FileCloser::operator()(sf_private_tag *f) const { sf_close(f); }
void TSndfileStream::SoxrDeleter::operator()(soxr *s) const { soxr_delete(s); }
TSndfileStream::~TSndfileStream() = default;

std::unique_ptr<TSndfileStream> TSndfileStream::Open(const std::string &path, bool native) {
  std::unique_ptr<TReadAheadFile> file = TReadAheadFile::Open(path);
  if (!file)
    return nullptr;
  SF_INFO info{};
  SF_VIRTUAL_IO io = ReadAheadIo();
  SNDFILE *f = nullptr;
  {
    const std::lock_guard<std::mutex> lock(OpenLock());
    f = sf_open_virtual(&io, SFM_READ, &info, file.get());
  }
  if (!f)
    return nullptr;
  std::unique_ptr<TSndfileStream> s(new TSndfileStream);
  s->file_ = std::move(file);
  s->sf_.reset(f);
  const int major = info.format & SF_FORMAT_TYPEMASK;
  if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64 &&
      major != SF_FORMAT_W64 && major != SF_FORMAT_FLAC)
    return nullptr;
  if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < kMinRate ||
      info.samplerate > kMaxRate || info.frames < 0)
    return nullptr;
  s->rate_ = info.samplerate;
  s->channels_ = info.channels;
  s->sourceFrames_ = info.frames;
  s->flac_ = major == SF_FORMAT_FLAC;
  if (native) {
    s->native_ = true;
    s->format_ = NativeFormat(f, info);
    s->length_ = info.frames;
    return s;
  }
  s->direct16_ = info.samplerate == 44100 && info.channels == 2 &&
                 (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
  if (info.samplerate == 44100) {
    s->length_ = info.frames;
  } else {
    s->length_ = (qint64(info.frames) * 44100 + info.samplerate / 2) / info.samplerate;
    soxr_error_t err = nullptr;
    // No dither: the same file always decodes to the same bytes.
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    soxr_t r = soxr_create(info.samplerate, 44100, 2, &err, &io, &q, nullptr);
    if (!r || err)
      return nullptr;
    s->soxr_.reset(r);
  }
  return s;
}

void TSndfileStream::NoteRead(qint64 asked, qint64 got) {
  sourceRead_ += got;
  // Data that do not decode, before the file's end, or a FLAC whose header
  // promises samples and that holds none (its header alone). A file cut
  // short keeps what it holds, as a cut WAV does: its decoder stops at the
  // file's end.
  if (got >= asked || sourceRead_ >= sourceFrames_)
    return;
  const bool beforeEnd = file_->Tell() < file_->Size();
  if ((sf_error(sf_.get()) != SF_ERR_NO_ERROR && beforeEnd) || (flac_ && sourceRead_ == 0))
    failed_ = true;
}

qint64 TSndfileStream::ReadStereoFloat(qint64 frames) {
  raw_.resize(size_t(frames * channels_));
  const qint64 n = qMax<qint64>(0, sf_readf_float(sf_.get(), raw_.data(), frames));
  NoteRead(frames, n);
  if (n == 0)
    return 0;
  in_.resize(size_t(n * 2));
  for (qint64 i = 0; i < n; ++i) {
    const float *src = raw_.data() + i * channels_;
    in_[size_t(i * 2)] = src[0];
    in_[size_t(i * 2 + 1)] = channels_ > 1 ? src[1] : src[0];
  }
  return n;
}

qint64 TSndfileStream::ReadSamples(double *out, qint64 frames) {
  if (!native_)
    return TDecoder::ReadSamples(out, frames);
  frames = qMin(frames, length_ - pos_);
  // Integer samples come scaled by a power of two: exact in a double.
  const qint64 got = frames > 0 ? qMax<qint64>(0, sf_readf_double(sf_.get(), out, frames)) : 0;
  NoteRead(frames, got);
  pos_ += got;
  return got;
}

qint64 TSndfileStream::Read(int16_t *out, qint64 frames) {
  frames = qMin(frames, length_ - pos_);
  if (frames <= 0 || native_)
    return 0;
  qint64 got = 0;
  if (direct16_) {
    got = qMax<qint64>(0, sf_readf_short(sf_.get(), out, frames));
    NoteRead(frames, got);
  } else if (!soxr_) {
    while (got < frames) {
      const qint64 n = ReadStereoFloat(qMin(kChunk, frames - got));
      if (n == 0)
        break;
      for (qint64 i = 0; i < n * 2; ++i)
        out[got * 2 + i] = ToInt16(in_[size_t(i)]);
      got += n;
    }
  } else {
    got = ReadResampled(out, frames);
  }
  pos_ += got;
  return got;
}

qint64 TSndfileStream::ReadResampled(int16_t *out, qint64 frames) {
  qint64 got = 0;
  while (got < frames) {
    if (inAvail_ == 0 && !inEnded_) {
      inOff_ = 0;
      inAvail_ = ReadStereoFloat(kChunk);
      inEnded_ = inAvail_ == 0;
    }
    size_t idone = 0, odone = 0;
    // With the input used up, a null input drains what the filter still holds.
    const float *in = inAvail_ > 0 ? in_.data() + inOff_ * 2 : nullptr;
    soxr_error_t err = soxr_process(soxr_.get(), in, size_t(inAvail_), &idone, out + got * 2,
                                    size_t(frames - got), &odone);
    if (err)
      break;
    inOff_ += qint64(idone);
    inAvail_ -= qint64(idone);
    got += qint64(odone);
    if (inEnded_ && odone == 0)
      break;
  }
  return got;
}

bool TSndfileStream::Seek(qint64 frame) {
  if (frame < 0 || frame > length_)
    return false;
  const sf_count_t src = soxr_ ? sf_count_t((frame * rate_ + 22050) / 44100) : frame;
  if (sf_seek(sf_.get(), src, SEEK_SET) < 0)
    return false;
  if (soxr_)
    soxr_clear(soxr_.get());
  pos_ = frame;
  sourceRead_ = qint64(src);
  inOff_ = inAvail_ = 0;
  inEnded_ = false;
  return true;
}
