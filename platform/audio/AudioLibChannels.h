#pragma once
// The audio layer's channels and its one table of them, shared by the units
// that implement AudioLib.h: the output and streams (AudioLib.cpp) and the
// channel calls (AudioLibChannel.cpp). Not for use outside them.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioLib.h"
#include "platform/audio/AudioLibRecorder.h"
#include "platform/audio/AudioOutput.h"
#include "platform/codec/AudioDecoder.h"

namespace AudioLib::Internal {

constexpr int kLevelFrames = OutputRate / 50; // 20 ms of history for the level
// Playback decodes half a second at a time, whatever the output's block: one
// long decode costs less than ten short ones, as the decoder's tables and
// code stay in the processor's caches for it.
constexpr int kAheadFrames = OutputRate / 2;

struct TChannel;
using TChannelPtr = std::shared_ptr<TChannel>;

struct TChannel {
  std::mutex m; // guards everything below: the output thread renders under it
  Handle handle = 0;
  std::unique_ptr<TDecoder> decoder;
  quint32 flags = 0;
  int state = StateStopped;
  bool freed = false;   // no longer in the library: never played again
  TChannelPtr next;     // takes over when the data end
  quint64 tookOver = 0; // the block in which it took over from another, and played
  qint64 lengthFrames = 0;
  qint64 posFrames = 0; // played (decode streams: read)
  // The song's own gain (ReplayGain), linear, and the gain its samples get
  // now, which moves to it by at most kGainStep a frame so that a change
  // (at a gapless join, or a new mode) makes no click.
  float gain = 1.0f, applied = 1.0f;
  static constexpr float kGainStep = 1.0f / 441; // 0 to 1 in 10 ms
  // Scales `frames` played frames by the gain, at float, rounded and held to
  // 16 bits; nothing to do at unity.
  void ApplyGain(int16_t *pcm, qint64 frames) {
    if (gain == 1.0f && applied == 1.0f)
      return;
    for (qint64 i = 0; i < frames; ++i) {
      if (applied != gain)
        applied += std::clamp(gain - applied, -kGainStep, kGainStep);
      for (int ch = 0; ch < 2; ++ch) {
        const float v = std::nearbyint(float(pcm[i * 2 + ch]) * applied);
        pcm[i * 2 + ch] = int16_t(std::clamp(v, -32768.0f, 32767.0f));
      }
    }
  }
  std::array<int16_t, kLevelFrames * 2> recent{}; // last frames played, a ring
  size_t recentPos = 0;
  std::vector<int16_t> ahead; // decoded, not yet played: samples aheadPos..aheadEnd
  size_t aheadPos = 0, aheadEnd = 0;

  bool Decode() const { return flags & FlagDecode; }
  // Frames as the bytes they last at 16-bit stereo 44100 Hz.
  qint64 Bytes(qint64 frames) const {
    const int rate = decoder->Format().Rate;
    return rate == OutputRate ? frames * 4 : (frames * OutputRate + rate / 2) / rate * 4;
  }
  // Playback's read: up to `frames` frames through the read-ahead; fewer only
  // where the data end.
  qint64 Pull(int16_t *out, qint64 frames) {
    qint64 done = 0;
    while (done < frames) {
      if (aheadPos == aheadEnd) {
        ahead.resize(size_t(kAheadFrames) * 2);
        aheadPos = 0;
        aheadEnd = size_t(decoder->Read(ahead.data(), kAheadFrames)) * 2;
        if (aheadEnd == 0)
          break;
      }
      const size_t take = std::min(size_t(frames - done) * 2, aheadEnd - aheadPos);
      std::copy_n(ahead.data() + aheadPos, take, out + done * 2);
      aheadPos += take;
      done += qint64(take / 2);
    }
    return done;
  }
  // After the decoder moved: what was read ahead belongs to the old place.
  void DropAhead() { aheadPos = aheadEnd = 0; }
  void Remember(const int16_t *pcm, qint64 frames) {
    const size_t samples = size_t(frames) * 2;
    if (samples >= recent.size()) { // a block longer than the history: its end only
      std::copy(pcm + samples - recent.size(), pcm + samples, recent.begin());
      recentPos = 0;
      return;
    }
    const size_t first = std::min(samples, recent.size() - recentPos);
    std::copy_n(pcm, first, recent.begin() + std::ptrdiff_t(recentPos));
    std::copy_n(pcm + first, samples - first, recent.begin());
    recentPos = (recentPos + samples) % recent.size();
  }
};

// What the output's blocks made happen, for the listener.
struct TReport {
  Event event;
  Handle from, to;
};

struct TLibrary {
  std::mutex mapMutex; // guards channels and next
  std::map<Handle, TChannelPtr> channels;
  Handle next = 1;
  int device = -1; // initialised device, -1 none
  std::unique_ptr<TAudioOutput> output;
  std::unique_ptr<TWavRecorder> recorder; // used by the renderer only
  std::atomic<int> volume{100};
  std::mutex reportMutex;
  std::vector<TReport> pending; // under reportMutex: rendered, not yet reported
  std::mutex handlerMutex;
  std::shared_ptr<const EventHandler> handler; // under handlerMutex
};

inline TLibrary &Lib() {
  static TLibrary lib;
  return lib;
}

inline thread_local int lastError = ErrOk;

template <class T> T Fail(int code, T result) {
  lastError = code;
  return result;
}

// Looks a handle up; sets Handle when it is unknown.
inline TChannelPtr Find(Handle h) {
  TLibrary &lib = Lib();
  std::lock_guard<std::mutex> lk(lib.mapMutex);
  auto it = lib.channels.find(h);
  if (it == lib.channels.end()) {
    lastError = ErrHandle;
    return nullptr;
  }
  lastError = ErrOk;
  return it->second;
}

// A channel looked up by handle and held under its lock; empty when the
// handle is unknown.
struct TLockedChannel {
  TChannelPtr c;
  std::unique_lock<std::mutex> lock;
  explicit operator bool() const { return bool(c); }
  TChannel *operator->() const { return c.get(); }
};

// The output renders what is due by now (a clock renders late): called with
// no channel locked, before a playback channel is looked at or changed.
inline void CatchUp() {
  if (TAudioOutput *out = Lib().output.get())
    out->CatchUp();
}

// Lock(h) after the output caught up, for a playback channel: what the caller
// sees or changes is the channel as it stands at this moment.
inline TLockedChannel Lock(Handle h) {
  TChannelPtr c = Find(h);
  if (!c)
    return {};
  if (!c->Decode())
    CatchUp();
  std::unique_lock<std::mutex> lock(c->m);
  return {std::move(c), std::move(lock)};
}

} // namespace AudioLib::Internal
