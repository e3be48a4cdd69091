#include "platform/audio/AudioLib.h"

#include <QtGlobal>

#include "platform/audio/AudioLibChannels.h"

namespace AudioLib {
using namespace Internal;

bool ChannelSetNext(Handle h, Handle next) {
  TChannelPtr n;
  if (next) {
    n = Find(next);
    if (!n)
      return false;
    if (n->Decode() || next == h)
      return Fail(ErrIllParam, false);
  }
  const TLockedChannel c = Lock(h);
  if (!c)
    return false;
  if (c->Decode())
    return Fail(ErrDecode, false);
  c->next = std::move(n);
  return true;
}

bool ChannelPlay(Handle h, bool restart) {
  TLockedChannel c = Lock(h);
  if (!c)
    return false;
  if (c->Decode())
    return Fail(ErrDecode, false);
  if (!Lib().output)
    return Fail(ErrInit, false);
  if (restart && c->decoder->Seek(0)) {
    c->DropAhead();
    c->posFrames = 0;
  }
  c->state = StatePlaying;
  c.lock.unlock();
  Lib().output->Wake();
  lastError = ErrOk;
  return true;
}

bool ChannelPause(Handle h) {
  const TLockedChannel c = Lock(h);
  if (!c)
    return false;
  if (c->Decode())
    return Fail(ErrDecode, false);
  if (c->state != StatePlaying)
    return Fail(ErrNoPlay, false);
  c->state = StatePaused;
  return true;
}

bool ChannelSetGain(Handle h, float linear) {
  const TLockedChannel c = Lock(h);
  if (!c)
    return false;
  if (!(linear >= 0 && linear <= 64)) // +36 dB at most, and no NaN
    return Fail(ErrIllParam, false);
  c->gain = linear;
  // Before it plays, a stream starts at its gain; while playing it moves there.
  if (c->state != StatePlaying || c->Decode())
    c->applied = linear;
  return true;
}

bool ChannelStop(Handle h) {
  const TLockedChannel c = Lock(h);
  if (!c)
    return false;
  c->state = StateStopped;
  return true;
}

bool ChannelSetPosition(Handle h, qint64 bytes) {
  TLockedChannel c = Lock(h);
  if (!c)
    return false;
  if (c->flags & FlagNative) // read straight through by converters only
    return Fail(ErrNotAvail, false);
  const qint64 frame = bytes / 4;
  if (bytes < 0 || (frame >= c->lengthFrames && frame != 0))
    return Fail(ErrPosition, false);
  if (!c->decoder->Seek(frame))
    return Fail(ErrPosition, false);
  c->DropAhead();
  c->posFrames = frame;
  if (c->Decode()) {
    c->state = frame < c->lengthFrames ? StatePlaying : StateStopped;
    return true;
  }
  c.lock.unlock();
  // The song's end moved: a clock waiting for it looks again.
  if (TAudioOutput *out = Lib().output.get())
    out->Wake();
  lastError = ErrOk;
  return true;
}

int ChannelState(Handle h) {
  const TLockedChannel c = Lock(h);
  return c ? c->state : StateStopped;
}

bool ChannelDecodeFailed(Handle h) {
  const TLockedChannel c = Lock(h);
  return c && c->decoder && c->decoder->Failed();
}

qint64 ChannelLengthBytes(Handle h) {
  const TLockedChannel c = Lock(h);
  return c ? c->Bytes(c->lengthFrames) : -1;
}

qint64 ChannelPositionBytes(Handle h) {
  const TLockedChannel c = Lock(h);
  return c ? c->Bytes(c->posFrames) : -1;
}

double ChannelBytesToSeconds(Handle h, qint64 bytes) {
  if (!Find(h))
    return -1;
  return double(bytes) / double(BytesPerSecond);
}

quint32 ChannelLevel(Handle h) {
  const TLockedChannel c = Lock(h);
  if (!c)
    return 0xFFFFFFFFu;
  if (c->Decode())
    return Fail(ErrNotAvail, 0xFFFFFFFFu);
  if (c->state != StatePlaying)
    return 0;
  quint32 left = 0, right = 0;
  for (size_t i = 0; i < c->recent.size(); i += 2) {
    left = qMax(left, quint32(qAbs(int(c->recent[i]))));
    right = qMax(right, quint32(qAbs(int(c->recent[i + 1]))));
  }
  return left | (right << 16);
}

namespace {
// Both reads of a decode stream: `read` fills up to `frames` frames into buf
// and gives the count. orNative: FlagNative streams may be read too.
template <class T, class F>
qint64 ReadDecoded(Handle h, T *buf, qint64 frames, bool orNative, F read) {
  const TLockedChannel c = Lock(h);
  if (!c)
    return -1;
  if (!c->Decode() || ((c->flags & FlagNative) && !orNative))
    return Fail(ErrNotAvail, qint64(-1));
  if (!buf || frames < 0)
    return Fail(ErrIllParam, qint64(-1));
  if (c->state == StateStopped)
    return Fail(ErrEnded, qint64(0));
  const qint64 n = read(*c->decoder, buf, frames);
  c->posFrames += n;
  if (n < frames || c->posFrames >= c->lengthFrames)
    c->state = StateStopped;
  return n;
}
} // namespace

qint64 ChannelReadData(Handle h, void *buf, qint64 bytes) {
  const qint64 n = ReadDecoded(h, static_cast<int16_t *>(buf), bytes / 4, false,
                               [](TDecoder &d, int16_t *out, qint64 frames) { return d.Read(out, frames); });
  return n > 0 ? n * 4 : n;
}

TPcmFormat ChannelFormat(Handle h) {
  const TLockedChannel c = Lock(h);
  return c ? c->decoder->Format() : TPcmFormat{};
}

qint64 ChannelReadSamples(Handle h, double *buf, qint64 frames) {
  return ReadDecoded(h, buf, frames, true,
                     [](TDecoder &d, double *out, qint64 n) { return d.ReadSamples(out, n); });
}

int LastError() { return lastError; }

bool SetVolume(int volume) {
  if (volume < 0 || volume > 100)
    return Fail(ErrIllParam, false);
  Lib().volume = volume;
  lastError = ErrOk;
  return true;
}

int GetVolume() {
  lastError = ErrOk;
  return Lib().volume;
}

} // namespace AudioLib
