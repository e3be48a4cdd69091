#include "platform/codec/BladeEnc.h"

#include <QFile>
#include <QtGlobal>
#include <dlfcn.h>
#include <lame/lame.h>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace BladeEnc {
namespace {

// Every LAME function used; the library counts as loaded only when all are found.
#define KV_LAME_FUNCTIONS(X)                                                                       \
  X(lame_init)                                                                                     \
  X(lame_close)                                                                                    \
  X(lame_set_in_samplerate)                                                                        \
  X(lame_set_out_samplerate)                                                                       \
  X(lame_set_num_channels)                                                                         \
  X(lame_set_mode)                                                                                 \
  X(lame_set_VBR)                                                                                  \
  X(lame_set_VBR_q)                                                                                \
  X(lame_set_brate)                                                                                \
  X(lame_set_error_protection)                                                                     \
  X(lame_set_original)                                                                             \
  X(lame_set_extension)                                                                            \
  X(lame_set_copyright)                                                                            \
  X(lame_set_bWriteVbrTag)                                                                         \
  X(lame_set_write_id3tag_automatic)                                                               \
  X(lame_init_params)                                                                              \
  X(lame_encode_buffer_interleaved)                                                                \
  X(lame_encode_flush)                                                                             \
  X(lame_get_lametag_frame)                                                                        \
  X(get_lame_version)

struct TDlClose {
  void operator()(void *lib) const { dlclose(lib); }
};

struct TLame {
  std::unique_ptr<void, TDlClose> lib;
#define KV_POINTER(name) decltype(&::name) name = nullptr;
  KV_LAME_FUNCTIONS(KV_POINTER)
#undef KV_POINTER
};

struct TLameClose {
  decltype(&::lame_close) close;
  void operator()(lame_global_flags *gf) const { close(gf); }
};

struct TEntry {
  const TLame *api = nullptr; // the library loaded when the stream began
  std::unique_ptr<lame_global_flags, TLameClose> gf;
  uint32_t chunkSamples = 0;
  uint32_t bufferSize = 0;
  bool flushed = false;
};

constexpr uint32_t ChunkSamples = 2304; // 1152 stereo frames: one MPEG-1 layer III frame
// LAME's worst case for n frames per channel is 1.25 n + 7200 bytes; the
// flush needs at most 7200.
constexpr uint32_t BufferSizeFor(uint32_t framesPerChannel) {
  return framesPerChannel * 5 / 4 + 7200;
}

std::mutex lock; // guards lame, streams and nextHandle
std::unique_ptr<TLame> lame;
std::unordered_map<Stream, std::unique_ptr<TEntry>> streams;
Stream nextHandle = 1;

// The entry stays valid after the lock is let go: only beCloseStream and
// Unload free it, and the stream's own thread is the one calling.
TEntry *Find(Stream s) {
  std::lock_guard<std::mutex> guard(lock);
  const auto it = streams.find(s);
  return it == streams.end() ? nullptr : it->second.get();
}

bool ValidBitRate(uint32_t kbps) {
  for (const uint32_t r : {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320})
    if (kbps == r)
      return true;
  return false;
}

} // namespace

QString DefaultLibraryName() {
  return qEnvironmentVariable("KORVANE_MP3_ENCODER", "libmp3lame.so.0");
}

bool Load(const QString &libName) {
  Unload();
  const QString name = libName.isEmpty() ? DefaultLibraryName() : libName;
  auto l = std::make_unique<TLame>();
  l->lib.reset(dlopen(QFile::encodeName(name).constData(), RTLD_NOW | RTLD_LOCAL));
  if (!l->lib)
    return false;
  bool complete = true;
#define KV_LOOKUP(fn)                                                                              \
  l->fn = reinterpret_cast<decltype(&::fn)>(dlsym(l->lib.get(), #fn));                           \
  complete = complete && l->fn;
  KV_LAME_FUNCTIONS(KV_LOOKUP)
#undef KV_LOOKUP
  if (!complete)
    return false;
  std::lock_guard<std::mutex> guard(lock);
  lame = std::move(l);
  return true;
}

void Unload() {
  std::lock_guard<std::mutex> guard(lock);
  streams.clear(); // before the library their close function lives in
  lame.reset();
}

bool Loaded() {
  std::lock_guard<std::mutex> guard(lock);
  return lame != nullptr;
}

namespace {
// vbrQuality -1: the constant bit rate of cfg.
uint32_t InitStream(const TConfig *cfg, int vbrQuality, uint32_t *chunkSamples,
                    uint32_t *mp3BufferSize, Stream *s) {
  if (!cfg || !chunkSamples || !mp3BufferSize || !s)
    return ErrInvalidFormatParameters;
  *s = 0;
  if (cfg->Kind != KindMp3)
    return ErrInvalidFormat;
  // LAME cannot write dual channel; other rates would need MPEG-2 bit rates.
  const bool rateOk = cfg->SampleRate == 32000 || cfg->SampleRate == 44100 ||
                      cfg->SampleRate == 48000;
  if (!rateOk || cfg->Mode > MONO || cfg->Mode == DUAL_CHANNEL ||
      (vbrQuality < 0 && !ValidBitRate(cfg->BitRate)) || vbrQuality > 9)
    return ErrInvalidFormatParameters;

  std::lock_guard<std::mutex> guard(lock);
  if (!lame)
    return ErrNoMoreHandles;
  auto e = std::make_unique<TEntry>();
  e->gf = std::unique_ptr<lame_global_flags, TLameClose>(lame->lame_init(),
                                                         TLameClose{lame->lame_close});
  e->api = lame.get();
  lame_global_flags *gf = e->gf.get();
  if (!gf)
    return ErrNoMoreHandles;
  lame->lame_set_in_samplerate(gf, int(cfg->SampleRate));
  // Otherwise LAME resamples on its own at low bit rates.
  lame->lame_set_out_samplerate(gf, int(cfg->SampleRate));
  lame->lame_set_num_channels(gf, 2); // the PCM is always interleaved stereo
  lame->lame_set_mode(gf, MPEG_mode(cfg->Mode));
  if (vbrQuality < 0) {
    lame->lame_set_VBR(gf, vbr_off);
    lame->lame_set_brate(gf, cfg->BitRate);
  } else {
    lame->lame_set_VBR(gf, vbr_default);
    lame->lame_set_VBR_q(gf, vbrQuality);
  }
  lame->lame_set_error_protection(gf, cfg->Crc != 0);
  lame->lame_set_original(gf, cfg->Original != 0);
  lame->lame_set_extension(gf, cfg->Private != 0);
  lame->lame_set_copyright(gf, cfg->Copyright != 0);
  // The tag frame carries the exact length (encoder delay and padding).
  lame->lame_set_bWriteVbrTag(gf, 1);
  lame->lame_set_write_id3tag_automatic(gf, 0);
  if (lame->lame_init_params(gf) < 0)
    return ErrInvalidFormatParameters;
  e->chunkSamples = ChunkSamples;
  e->bufferSize = BufferSizeFor(ChunkSamples / 2);

  Stream h = nextHandle;
  while (h == 0 || streams.count(h))
    ++h;
  nextHandle = h + 1;
  *chunkSamples = e->chunkSamples;
  *mp3BufferSize = e->bufferSize;
  streams.emplace(h, std::move(e));
  *s = h;
  return ErrOk;
}
} // namespace

uint32_t beInitStream(const TConfig *cfg, uint32_t *chunkSamples, uint32_t *mp3BufferSize,
                      Stream *s) {
  return InitStream(cfg, -1, chunkSamples, mp3BufferSize, s);
}

uint32_t beInitStreamVbr(const TConfig *cfg, int quality, uint32_t *chunkSamples,
                         uint32_t *mp3BufferSize, Stream *s) {
  return InitStream(cfg, qMax(0, quality), chunkSamples, mp3BufferSize, s);
}

uint32_t beEncodeChunk(Stream s, uint32_t samples, const int16_t *pcm, uint8_t *out,
                       uint32_t *outBytes) {
  TEntry *e = Find(s);
  if (!e)
    return ErrInvalidHandle;
  if (!outBytes || !out || (samples && !pcm) || samples % 2 || samples > e->chunkSamples)
    return ErrInvalidFormatParameters;
  *outBytes = 0;
  if (e->flushed)
    return ErrOrder;
  // LAME reads the PCM only; its prototype lacks the const.
  const int n = e->api->lame_encode_buffer_interleaved(e->gf.get(), const_cast<short *>(pcm),
                                                     int(samples / 2), out, int(e->bufferSize));
  if (n < 0)
    return n == -1 ? ErrBufferTooSmall : ErrEncoding;
  *outBytes = uint32_t(n);
  return ErrOk;
}

uint32_t beDeinitStream(Stream s, uint8_t *out, uint32_t *outBytes) {
  TEntry *e = Find(s);
  if (!e)
    return ErrInvalidHandle;
  if (!out || !outBytes)
    return ErrInvalidFormatParameters;
  *outBytes = 0;
  if (e->flushed)
    return ErrOrder;
  const int n = e->api->lame_encode_flush(e->gf.get(), out, int(e->bufferSize));
  if (n < 0)
    return n == -1 ? ErrBufferTooSmall : ErrEncoding;
  e->flushed = true;
  *outBytes = uint32_t(n);
  return ErrOk;
}

uint32_t beCloseStream(Stream s) {
  std::unique_ptr<TEntry> e;
  {
    std::lock_guard<std::mutex> guard(lock);
    const auto it = streams.find(s);
    if (it == streams.end())
      return ErrInvalidHandle;
    e = std::move(it->second);
    streams.erase(it);
  }
  return ErrOk; // e closes the encoder outside the lock
}

QString beVersion() {
  std::lock_guard<std::mutex> guard(lock);
  return lame ? QString::fromLatin1(lame->get_lame_version()) : QString();
}

uint32_t beInfoTag(Stream s, uint8_t *buf, uint32_t size, uint32_t *bytes) {
  TEntry *e = Find(s);
  if (!e)
    return ErrInvalidHandle;
  if (!bytes || (size && !buf))
    return ErrInvalidFormatParameters;
  *bytes = 0;
  if (!e->flushed)
    return ErrOrder; // the frame counts are final only after the flush
  const size_t n = e->api->lame_get_lametag_frame(e->gf.get(), buf, size);
  if (n > size)
    return ErrBufferTooSmall;
  *bytes = uint32_t(n);
  return ErrOk;
}

} // namespace BladeEnc
