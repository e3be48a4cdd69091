#pragma once
// The audio library: one output device, file streams that always deliver
// 16-bit stereo PCM at 44100 Hz (176400 bytes a second), channel states,
// levels, volume and a last-error code. The engine reaches sound only through
// these operations.
//
// Every operation is called on the user-interface thread. Playback itself runs
// on the output's own thread: the sound system's callback, or the silent
// device's clock, which renders only when a song is due to end or half a
// second has passed, and otherwise lets each call on a playback channel
// render first what is due by then. Each channel has a lock of its own, so a
// call never waits for more than one block of decoding.
//
// Like any C audio library, each call sets the last-error code (Ok on success),
// and a failed open returns handle 0, which later calls answer with Handle.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "platform/cd/CdAudio.h"
#include "platform/codec/PcmFormat.h"

class TDecoder;

namespace AudioLib {

using Handle = quint32; // 0 = none

constexpr int OutputRate = 44100;
constexpr qint64 BytesPerSecond = 176400; // 44100 frames of 2 × 16 bits

// Channel states.
enum State { StateStopped = 0, StatePlaying = 1, StatePaused = 3 };

// Stream flags.
constexpr quint32 FlagPlayback = 0;
constexpr quint32 FlagCdPreview = 0x40000;
// A CD track whose caller sums the samples itself: the stream's CRC32 is
// then not taken (its read status says 0), so no byte is summed twice.
constexpr quint32 FlagCdNoCrc = 0x80000;
constexpr quint32 FlagDecode = 0x200000; // never played; read with ChannelReadData
// With FlagDecode, for a file: its own rate, channels and sample format, read
// with ChannelReadSamples. Its length and position stay in the bytes the same
// time takes at 16-bit stereo 44100 Hz, so progress adds up across streams.
constexpr quint32 FlagNative = 0x400000;

// Last-error codes.
enum Error {
  ErrOk = 0,
  ErrMem = 1,
  ErrFileOpen = 2,
  ErrDriver = 3,
  ErrBufLost = 4,
  ErrHandle = 5,
  ErrFormat = 6,
  ErrPosition = 7,
  ErrInit = 8,
  ErrStart = 9,
  ErrAlready = 14,
  ErrIllParam = 20,
  ErrDevice = 23,
  ErrNoPlay = 24,
  ErrNoHw = 29,
  ErrNotAvail = 37,
  ErrDecode = 38,
  ErrFileForm = 41,
  ErrSpeaker = 42,
  ErrEnded = 45,
  ErrUnknown = -1,
};

// Device 1 is the system's sound output, device 0 the silent output: a clock
// that consumes the data at the real rate, so positions, levels and song ends
// are true without sound hardware. Only 44100 Hz is offered. True on success.
// With KORVANE_AUDIO_RECORD naming a file, everything played is also written
// there as WAV, before the output gain (platform/audio/AudioLibRecorder.h); a file
// that cannot be created records nothing and plays all the same.
bool InitOutput(int device, int rateHz);
// Releases the output and frees every stream; a recording is complete after it.
void FreeOutput();

// What the output tells about a playback channel as it plays.
enum Event {
  EventEnded,  // `from` ran out of data and stopped
  EventJoined, // `from` ran out and its successor `to` took over in the same block
};
// Called on the output's thread, with none of the library's locks held, once
// the block is rendered (when a call caught the silent clock up, its thread
// reports at once after): keep it short (post it to your own thread).
// Replaces the handler before; an empty one ends the reports.
using EventHandler = std::function<void(Event event, Handle from, Handle to)>;
void SetEventHandler(EventHandler handler);
// Streams opened later play on this device; it must be the initialised one.
bool SelectDevice(int device);

// Opens an MP3, WAV or FLAC file (by its content, not its name: FileKind.h).
// 0 on failure: FileOpen when the file cannot be read, FileForm when it is
// neither format or is damaged beyond decoding, Init for a playback stream
// without output.
Handle StreamCreateFile(const QString &path, quint32 flags);
// Makes a stream of an already opened decoder (the file openers use it; so can
// other sources such as CD tracks).
Handle StreamCreateDecoder(std::unique_ptr<TDecoder> decoder, quint32 flags);
void StreamFree(Handle h);
// Opens a CD track file (platform/cd/CdAudio.h). Decode streams read through the
// verifier; a preview (FlagCdPreview) reads straight. 0 on failure: FileOpen
// when no such track can be read, NotAvail for a data track, Init for a
// playback stream without output. readOffset: the drive's read offset in
// frames, corrected as TCdTrackStream::Open says.
Handle StreamCreateCdTrack(const QString &trackFile, quint32 flags, int readOffset = 0);
// How the read of a CD track stream went so far; false for any other handle.
bool CdTrackStatus(Handle h, CdAudio::TReadStatus *status);

// Starts or continues playback; restart rewinds first. A paused channel goes
// on where it stood. Decode streams cannot be played (Decode).
bool ChannelPlay(Handle h, bool restart);
bool ChannelPause(Handle h); // only a playing channel (NoPlay otherwise)
bool ChannelStop(Handle h);  // keeps the position
// Gapless chaining: when playing channel h runs out of data, playback stream
// `next` (which must not be playing) starts in the same block, its first
// frame right after h's last, and EventJoined tells it. One successor per
// channel; 0 removes it. Freeing either stream removes the link.
bool ChannelSetNext(Handle h, Handle next);
// Bytes from the start; a position outside the stream fails with Position.
bool ChannelSetPosition(Handle h, qint64 bytes);
// StateStopped also once the data are exhausted, and for an unknown handle.
int ChannelState(Handle h);
// True when the stream stopped for data that do not decode (or that its
// header promised and the file lacks), not at its end.
bool ChannelDecodeFailed(Handle h);
qint64 ChannelLengthBytes(Handle h);   // -1 on failure
qint64 ChannelPositionBytes(Handle h); // bytes played (decode streams: bytes read); -1 on failure
double ChannelBytesToSeconds(Handle h, qint64 bytes); // -1 on failure
// The stream's own gain as it plays (ReplayGain), linear, 0..64: applied to
// its samples at float before they are mixed, so the recording output hears
// it and the output volume comes after it. A playing stream moves to a new
// gain within 10 ms, and a successor at a gapless join moves from the gain
// heard to its own, so a change makes no click. Decode streams ignore it.
bool ChannelSetGain(Handle h, float linear);
// Peak of the most recent 20 ms played: left in the low 16 bits, right in the
// high 16, full scale 32768; 0 when not playing; 0xFFFFFFFF on failure.
quint32 ChannelLevel(Handle h);
// Decode streams only: reads up to `bytes` of PCM into buf and returns the
// count (whole frames). Once the data are exhausted the state becomes
// StateStopped and further reads return 0. -1 on failure.
qint64 ChannelReadData(Handle h, void *buf, qint64 bytes);

// The sample format ChannelReadSamples delivers: the file's own for a
// FlagNative stream, 16-bit stereo 44100 Hz for every other.
TPcmFormat ChannelFormat(Handle h);
// Decode streams only: up to `frames` frames of ChannelFormat's channels as
// doubles, full scale ±1 (TDecoder::ReadSamples); the count. The state
// becomes StateStopped at the end as with ChannelReadData. -1 on failure.
qint64 ChannelReadSamples(Handle h, double *buf, qint64 frames);
int LastError();

// Output gain 0..100 applied to everything played.
bool SetVolume(int volume);
int GetVolume();

} // namespace AudioLib
