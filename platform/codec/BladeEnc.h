#pragma once
// The MP3 encoder library, reached by name at run time: LAME (libmp3lame.so.0)
// opened with dlopen behind the classic five-call encoder interface. The
// program builds and runs without the library; Load says whether it is there.
//
// Calling sequence per file: beInitStream, beEncodeChunk per block,
// beDeinitStream (the flush), optionally beInfoTag, then beCloseStream, which
// also frees a stream whose encode or flush failed. Every call returns 0 for
// success or an Err code.
//
// Threads: each stream is a handle into a locked table, so any number of
// threads may each encode their own stream at once. One stream is used by one
// thread at a time. Load and Unload are not called while streams are in use
// (Unload closes any that are left).
#include <QString>
#include <cstdint>

namespace BladeEnc {

#pragma pack(push, 1)
// Byte-packed, little-endian, as the encoder reads it.
struct TConfig {
  uint32_t Kind;       // 0: MP3
  uint32_t SampleRate; // of the PCM given: 32000, 44100 or 48000
  uint8_t Mode;        // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
  uint16_t BitRate;    // kbit/s, constant
  uint32_t Private, Crc, Copyright, Original; // 1 or 0, the frame headers' bits
};
#pragma pack(pop)
static_assert(sizeof(TConfig) == 27, "the configuration record is 27 bytes");

constexpr uint32_t KindMp3 = 0;

enum Err : uint32_t {
  ErrOk = 0,
  ErrInvalidFormat = 1,           // a Kind other than MP3
  ErrInvalidFormatParameters = 2, // sample rate, mode or bit rate refused
  ErrNoMoreHandles = 3,           // no library, or the encoder could not start
  ErrInvalidHandle = 4,
  ErrBufferTooSmall = 5,
  ErrEncoding = 6,                // the encoder refused the data
  ErrOrder = 7,                   // a call out of the sequence above
};

using Stream = uint32_t; // 0 = none

// Opens the library and finds every entry point; true only when all are there.
// An empty name means DefaultLibraryName(). A library already loaded is
// unloaded first.
bool Load(const QString &libName = QString());
// $KORVANE_MP3_ENCODER, or "libmp3lame.so.0" when unset.
QString DefaultLibraryName();
void Unload();
bool Loaded();

// chunkSamples: 16-bit samples per beEncodeChunk (both channels counted);
// mp3BufferSize: bytes the output buffer of every encode and flush must hold.
uint32_t beInitStream(const TConfig *cfg, uint32_t *chunkSamples, uint32_t *mp3BufferSize,
                      Stream *s);
// The same at a variable bit rate of LAME's VBR quality 0 (best) to 9
// (smallest), as lame -V: cfg's bit rate is not used, its header bits are.
uint32_t beInitStreamVbr(const TConfig *cfg, int quality, uint32_t *chunkSamples,
                         uint32_t *mp3BufferSize, Stream *s);
// samples: 16-bit samples of interleaved stereo PCM (both channels counted),
// even and at most chunkSamples. outBytes: MP3 bytes written to out.
uint32_t beEncodeChunk(Stream s, uint32_t samples, const int16_t *pcm, uint8_t *out,
                       uint32_t *outBytes);
// Writes the last frames to out; the stream takes no more data.
uint32_t beDeinitStream(Stream s, uint8_t *out, uint32_t *outBytes);
uint32_t beCloseStream(Stream s);
// The encoder's version text; empty when the library is not loaded.
QString beVersion();
// After beDeinitStream, before beCloseStream: the stream's finished tag frame,
// to be written over the file's first bytes (offset 0), so decoders know the
// exact length. ErrBufferTooSmall when it does not fit in size; bytes 0 where
// the frames are too small to hold one (32 kbit/s).
uint32_t beInfoTag(Stream s, uint8_t *buf, uint32_t size, uint32_t *bytes);

} // namespace BladeEnc
