#pragma once
// Decoding of every kind of file that is not MP3, WAV or FLAC (FileKind.h)
// through FFmpeg: AAC and ALAC in MP4, Vorbis and Opus in Ogg, WavPack,
// Monkey's Audio, Musepack, AIFF, WMA, and the audio of video files. Output
// is made 16-bit stereo 44100 Hz by libswresample (mono doubled, more
// channels mixed down).
//
// Gapless: a song has exactly its source's number of samples. The encoder
// delay at the start is dropped by FFmpeg (MP4 edit lists, iTunSMPB, Opus
// pre-skip); its padding at the end is cut here, at the length the file
// states (iTunSMPB's count, else the stream's duration, which for Ogg is the
// last granule). A seek lands on the sample a straight read reaches: it
// decodes from a point before the target and drops what precedes it.
#include <QByteArray>
#include <memory>
#include <string>
#include <vector>

#include "platform/codec/AudioDecoder.h"
#include "platform/codec/FfmpegInput.h"

struct AVChannelLayout;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

class TFfmpegStream : public TDecoder {
public:
  // Null, with the reason in `why` when given, when the file holds no audio
  // stream that decodes. `path` is the file name's exact bytes.
  static std::unique_ptr<TFfmpegStream> Open(const std::string &path, Ffmpeg::TError *why = nullptr);
  // The same over a copy of `bytes`.
  static std::unique_ptr<TFfmpegStream> OpenBytes(const QByteArray &bytes, Ffmpeg::TError *why = nullptr);
  ~TFfmpegStream() override;

  qint64 LengthFrames() const override { return length_; }
  qint64 Read(int16_t *out, qint64 frames) override;
  bool Seek(qint64 frame) override;
  // The source's own rate, in Hz, of its first decoded frame.
  int SourceRate() const { return rate_; }

private:
  explicit TFfmpegStream(std::unique_ptr<Ffmpeg::TInput> in) : in_(std::move(in)) {}
  // Started over an opened input, or null with `error`, the opening's reason.
  static std::unique_ptr<TFfmpegStream> Started(std::unique_ptr<Ffmpeg::TInput> in,
                                                Ffmpeg::TError error, Ffmpeg::TError *why);
  static std::unique_ptr<TFfmpegStream> Start(std::unique_ptr<Ffmpeg::TInput> in, Ffmpeg::TError *why);
  bool OpenCodec();
  void ScanLength();
  qint64 SourceLength() const;
  // Decodes the next frame into frame_; false at the end of the data.
  bool NextFrame();
  // Passes the samples of frame_ from source sample `from` on to the resampler.
  bool Convert(qint64 from);
  bool Refill();
  bool MakeResampler();
  // Decodes anew from before `sourceSample` (from the song's start when
  // `fromStart`), drops the source before it and `dropOut` output frames.
  void Restart(qint64 sourceSample, qint64 dropOut, bool fromStart);

  std::unique_ptr<Ffmpeg::TInput> in_;
  AVCodecContext *codec_ = nullptr;
  SwrContext *swr_ = nullptr;
  AVPacket *packet_ = nullptr;
  AVFrame *frame_ = nullptr;
  int rate_ = 0;     // of the source, in Hz
  int64_t startPts_ = 0; // of the first sample, in the stream's time base
  int64_t scanned_ = 0;  // the length the packets add up to, in that time base; 0: not scanned
  bool chained_ = false; // an Ogg chain of several streams
  qint64 length_ = 0, pos_ = 0; // output frames
  qint64 next_ = 0;     // source sample index of the next sample decoded
  qint64 skipIn_ = 0;   // source samples before this one are dropped
  qint64 dropOut_ = 0;  // output frames still to be dropped after a seek
  bool placed_ = true;     // next_ is known since the last seek
  bool fromStart_ = true;  // the last seek went to the song's start
  // What the resampler was made for: a frame of another shape remakes it.
  int inRate_ = 0, inFormat_ = -1;
  struct TLayoutFree {
    void operator()(AVChannelLayout *l) const;
  };
  std::unique_ptr<AVChannelLayout, TLayoutFree> inLayout_;
  bool decoderDone_ = false, flushed_ = false;
  std::vector<int16_t> out_; // converted frames not yet handed out
  size_t outAt_ = 0;         // in samples
};
