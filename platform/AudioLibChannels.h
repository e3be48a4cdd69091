#pragma once
// The audio layer's channels and its one table of them, shared by the units
// that implement AudioLib.h: the output and streams (AudioLib.cpp) and the
// channel calls (AudioLibChannel.cpp). Not for use outside them.
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "platform/AudioDecoder.h"
#include "platform/AudioLib.h"
#include "platform/AudioLibRecorder.h"
#include "platform/AudioOutput.h"

namespace AudioLib::Internal {

constexpr int kLevelFrames = OutputRate / 50; // 20 ms of history for the level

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
  std::array<int16_t, kLevelFrames * 2> recent{}; // last frames played, a ring
  size_t recentPos = 0;

  bool Decode() const { return flags & FlagDecode; }
  void Remember(const int16_t *pcm, qint64 frames) {
    const size_t samples = size_t(frames) * 2;
    if (samples >= recent.size()) { // a block longer than the history: its end only
      std::copy(pcm + samples - recent.size(), pcm + samples, recent.begin());
      recentPos = 0;
      return;
    }
    for (size_t i = 0; i < samples; ++i) {
      recent[recentPos] = pcm[i];
      recentPos = (recentPos + 1) % recent.size();
    }
  }
};

struct TLibrary {
  std::mutex mapMutex; // guards channels and next
  std::map<Handle, TChannelPtr> channels;
  Handle next = 1;
  int device = -1; // initialised device, -1 none
  std::unique_ptr<TAudioOutput> output;
  std::unique_ptr<TWavRecorder> recorder; // used by the output's thread only
  std::atomic<int> volume{100};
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

inline TLockedChannel Lock(Handle h) {
  TChannelPtr c = Find(h);
  if (!c)
    return {};
  std::unique_lock<std::mutex> lock(c->m);
  return {std::move(c), std::move(lock)};
}

} // namespace AudioLib::Internal
