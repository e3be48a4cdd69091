#include "platform/audio/AudioLib.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <atomic>
#include <climits>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "platform/audio/AudioLibChannels.h"
#include "platform/audio/AudioLibRecorder.h"
#include "platform/audio/SdlOutput.h"
#include "platform/audio/SilentOutput.h"
#include "platform/base/FileExists.h"
#include "platform/base/NativePath.h"
#include "platform/codec/AudioDecoder.h"
#include "platform/codec/FfmpegStream.h"
#include "platform/codec/FileDecoder.h"
#include "platform/codec/FileKind.h"
#include "platform/codec/Mpg123Stream.h"
#include "platform/codec/SndfileStream.h"

namespace AudioLib {
using namespace Internal;

namespace {

// Plays channel c into out (`frames` frames) and, where its data end, its
// successors after it. Returns the frames delivered and, in *left, the frames
// the channel playing at the end has still to give by its stated length (0
// once past it, though it plays on to its data's end; -1 when the chain
// ended); c is locked by the caller.
qint64 PlayChain(TChannel *c, int16_t *out, qint64 frames, quint64 blockNo,
                 std::vector<TReport> &reports, qint64 *left) {
  qint64 done = 0;
  TChannelPtr keep; // a successor that took over, alive while it plays here (even if freed)
  std::unique_lock<std::mutex> held; // and its lock, given back before it
  *left = -1;
  for (;;) {
    const qint64 n = c->Pull(out + done * 2, frames - done);
    c->ApplyGain(out + done * 2, n);
    c->Remember(out + done * 2, n);
    c->posFrames += n;
    done += n;
    if (done == frames) {
      *left = qMax<qint64>(0, c->lengthFrames - c->posFrames);
      return done;
    }
    c->state = StateStopped; // exhausted
    TChannelPtr next = std::move(c->next);
    if (!next) {
      reports.push_back({EventEnded, c->handle, 0});
      return done;
    }
    std::unique_lock<std::mutex> lk(next->m);
    if (next->freed || next->state == StatePlaying) {
      reports.push_back({EventEnded, c->handle, 0});
      return done;
    }
    reports.push_back({EventJoined, c->handle, next->handle});
    next->state = StatePlaying;
    next->tookOver = blockNo; // this block is its own already: not played twice
    next->applied = c->applied; // from the level heard, on to its own gain
    held = std::move(lk);
    keep = std::move(next);
    c = keep.get();
  }
}

// The output's side: every playing channel delivers `frames` frames, mixed
// at the output gain into out (when given). Channels that run out of data
// stop, or hand over to their successor; what happened waits for Report.
// Called by one renderer at a time.
TAudioOutput::TRendered Render(int16_t *out, int frames) {
  thread_local std::vector<TChannelPtr> playing;
  thread_local std::vector<int16_t> block;
  thread_local std::vector<int32_t> mix;
  thread_local std::vector<TReport> reports;
  static quint64 blockNo = 0;
  ++blockNo;
  TLibrary &lib = Lib();
  playing.clear();
  reports.clear();
  {
    std::lock_guard<std::mutex> lk(lib.mapMutex);
    for (auto &[h, c] : lib.channels)
      if (!c->Decode())
        playing.push_back(c);
  }
  // Nobody hears a null output: only a recording needs the mix then.
  const bool mixing = out || lib.recorder;
  if (mixing)
    mix.assign(size_t(frames) * 2, 0);
  block.resize(size_t(frames) * 2);
  qint64 soonest = -1; // frames until the first playing song's data end
  qint64 played = 0;   // frames the streams delivered, for the recording
  for (const TChannelPtr &c : playing) {
    std::lock_guard<std::mutex> lk(c->m);
    if (c->state != StatePlaying || c->tookOver == blockNo)
      continue;
    qint64 left = -1;
    const qint64 n = PlayChain(c.get(), block.data(), frames, blockNo, reports, &left);
    if (mixing)
      for (qint64 i = 0; i < n * 2; ++i)
        mix[size_t(i)] += block[size_t(i)];
    played = qMax(played, n);
    if (left >= 0)
      soonest = soonest < 0 ? left : qMin(soonest, left);
  }
  playing.clear(); // a freed stream's decoder goes here, not at the next block
  if (lib.recorder)
    lib.recorder->Write(mix.data(), int(played));
  if (out) {
    const int gain = lib.volume.load();
    for (size_t i = 0; i < mix.size(); ++i) {
      const int32_t v = mix[i] * gain / 100;
      out[i] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
  }
  TAudioOutput::TRendered done;
  // A song still playing past its stated length ends at a later look.
  done.untilEnd = soonest < 0 ? 0 : int(qBound<qint64>(1, soonest, qint64(INT_MAX)));
  if (!reports.empty()) {
    std::lock_guard<std::mutex> lk(lib.reportMutex);
    lib.pending.insert(lib.pending.end(), reports.begin(), reports.end());
    done.reported = true;
  }
  return done;
}

// The output's thread hands what its blocks reported to the listener, in
// the order the blocks were rendered, holding none of the library's locks.
void Report() {
  TLibrary &lib = Lib();
  thread_local std::vector<TReport> reports;
  {
    std::lock_guard<std::mutex> lk(lib.reportMutex);
    if (lib.pending.empty())
      return;
    reports.swap(lib.pending);
  }
  std::shared_ptr<const EventHandler> handler;
  {
    std::lock_guard<std::mutex> lk(lib.handlerMutex);
    handler = lib.handler;
  }
  if (handler && *handler)
    for (const TReport &r : reports)
      (*handler)(r.event, r.from, r.to);
  reports.clear();
}

} // namespace

bool InitOutput(int device, int rateHz) {
  TLibrary &lib = Lib();
  if (lib.device != -1)
    return Fail(ErrAlready, false);
  if (rateHz != OutputRate)
    return Fail(ErrFormat, false);
  if (device != 0 && device != 1)
    return Fail(ErrDevice, false);
  // Before the output's thread starts, which renders into it.
  const QByteArray record = qgetenv("KORVANE_AUDIO_RECORD");
  if (!record.isEmpty()) {
    std::string why;
    lib.recorder = TWavRecorder::Create(record.toStdString(), &why);
    // Asked for by the user, so its absence is said; playing goes on without it.
    if (!lib.recorder)
      std::fprintf(stderr, "korvane: KORVANE_AUDIO_RECORD: %s cannot be written (%s); playing without a recording\n",
                   record.constData(), why.c_str());
  }
  if (device == 1)
    lib.output = TSdlOutput::Open(&Render, &Report);
  else
    lib.output = std::make_unique<TSilentOutput>(&Render, &Report);
  if (!lib.output) {
    lib.recorder.reset();
    return Fail(ErrDevice, false);
  }
  lib.device = device;
  lastError = ErrOk;
  return true;
}

void SetEventHandler(EventHandler handler) {
  TLibrary &lib = Lib();
  auto h = std::make_shared<const EventHandler>(std::move(handler));
  std::lock_guard<std::mutex> lk(lib.handlerMutex);
  lib.handler = std::move(h);
}

void FreeOutput() {
  TLibrary &lib = Lib();
  if (lib.output)
    lib.output->CatchUp(); // a recording holds everything played until now
  lib.output.reset(); // stops the output thread before the streams go
  lib.recorder.reset();
  {
    std::lock_guard<std::mutex> lk(lib.reportMutex);
    lib.pending.clear(); // about streams that go now
  }
  TSdlOutput::ReleaseSystem();
  std::map<Handle, TChannelPtr> gone;
  {
    std::lock_guard<std::mutex> lk(lib.mapMutex);
    gone.swap(lib.channels);
  }
  lib.device = -1;
  lastError = ErrOk;
}

bool SelectDevice(int device) {
  if (Lib().device == -1)
    return Fail(ErrInit, false);
  if (device != Lib().device)
    return Fail(ErrDevice, false);
  lastError = ErrOk;
  return true;
}

Handle StreamCreateFile(const QString &path, quint32 flags) {
  if (!(flags & FlagDecode) && Lib().device == -1)
    return Fail<Handle>(ErrInit, 0);
  // Regular files only: opening a named pipe would wait for a writer for good.
  if (!FileExists(path))
    return Fail<Handle>(ErrFileOpen, 0);
  // Converters read a file at its own format; playback always at 16-bit stereo 44.1 kHz.
  std::unique_ptr<TDecoder> decoder = OpenFileDecoder(path, (flags & FlagDecode) && (flags & FlagNative));
  if (!decoder)
    return Fail<Handle>(ErrFileForm, 0);
  return StreamCreateDecoder(std::move(decoder), flags);
}

Handle StreamCreateCdTrack(const QString &trackFile, quint32 flags, int readOffset) {
  if (!(flags & FlagDecode) && Lib().device == -1)
    return Fail<Handle>(ErrInit, 0);
  CdAudio::TCdTrackStream::Error error = CdAudio::TCdTrackStream::Ok;
  auto stream = CdAudio::TCdTrackStream::Open(trackFile, flags & FlagDecode, &error, readOffset,
                                              !(flags & FlagCdNoCrc));
  if (!stream)
    return Fail<Handle>(error == CdAudio::TCdTrackStream::NotAudio ? ErrNotAvail : ErrFileOpen, 0);
  return StreamCreateDecoder(std::move(stream), flags);
}

bool CdTrackStatus(Handle h, CdAudio::TReadStatus *status) {
  const TLockedChannel c = Lock(h);
  if (!c)
    return false;
  const auto *track = dynamic_cast<const CdAudio::TCdTrackStream *>(c->decoder.get());
  if (!track)
    return Fail(ErrNotAvail, false);
  *status = track->Status();
  return true;
}

Handle StreamCreateDecoder(std::unique_ptr<TDecoder> decoder, quint32 flags) {
  if (!decoder)
    return Fail<Handle>(ErrIllParam, 0);
  auto c = std::make_shared<TChannel>();
  c->lengthFrames = decoder->LengthFrames();
  c->decoder = std::move(decoder);
  c->flags = flags;
  // A decode stream is "playing" for as long as it has data.
  c->state = c->Decode() && c->lengthFrames > 0 ? StatePlaying : StateStopped;
  TLibrary &lib = Lib();
  std::lock_guard<std::mutex> lk(lib.mapMutex);
  Handle h = lib.next++;
  while (h == 0 || lib.channels.count(h))
    h = lib.next++;
  c->handle = h;
  lib.channels.emplace(h, std::move(c));
  lastError = ErrOk;
  return h;
}

void StreamFree(Handle h) {
  if (const TChannelPtr c = Find(h); c && !c->Decode())
    CatchUp(); // it played until now
  TChannelPtr gone;
  TLibrary &lib = Lib();
  std::lock_guard<std::mutex> lk(lib.mapMutex);
  auto it = lib.channels.find(h);
  if (it == lib.channels.end()) {
    lastError = ErrHandle;
    return;
  }
  gone = std::move(it->second); // the output thread may still hold it for one block
  lib.channels.erase(it);
  {
    std::lock_guard<std::mutex> c(gone->m);
    gone->freed = true;
    gone->state = StateStopped;
    gone->next.reset();
  }
  lastError = ErrOk;
}

} // namespace AudioLib
