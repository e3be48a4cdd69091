#pragma once
// AAC-LC in an MP4 file (.m4a) from 16-bit stereo 44100 Hz PCM, through
// FFmpeg's own AAC encoder and its MP4 muxer, which writes an edit list that
// hides the encoder's delay. The exact sample count (for iTunSMPB) is told
// by Delay() and Frames() once finished.
//
// One encoder per file, used by one thread at a time. Every failure is a
// plain false with the reason kept in Error(); the file is closed by Finish
// or the destructor, never deleted.
#include <QString>
#include <memory>
#include <vector>

#include "platform/base/OutFile.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;

class TAacEncoder {
public:
  TAacEncoder();
  ~TAacEncoder();
  TAacEncoder(const TAacEncoder &) = delete;
  TAacEncoder &operator=(const TAacEncoder &) = delete;

  // Creates (or truncates) path, by its exact bytes, for `kbps` kbit/s.
  // False when the file cannot be created (CreateFailed), or FFmpeg refuses
  // the settings or the header cannot be written.
  bool Open(const QString &path, int kbps);
  bool CreateFailed() const { return createFailed_; }
  // Interleaved left/right samples; frames: sample pairs.
  bool Write(const int16_t *pcm, qint64 frames);
  // Encodes what is buffered, writes the index and closes.
  bool Finish();
  const QString &Error() const { return error_; }

  // Priming samples before the first one given, samples given, and samples
  // the packets hold in all (delay and the last frame's padding included):
  // what iTunSMPB states.
  int Delay() const { return delay_; }
  qint64 Frames() const { return given_; }
  qint64 CodedFrames() const { return coded_; }

private:
  bool Fail(const QString &why);
  bool EncodeFrame(bool last);
  bool Drain();
  void Close();
  static int WriteBytes(void *self, uint8_t *data, int bytes); // FFmpeg 5 drops the const
  static int64_t SeekTo(void *self, int64_t offset, int whence);

  TOutFile file_;
  AVIOContext *io_ = nullptr;
  AVFormatContext *fmt_ = nullptr;
  AVCodecContext *codec_ = nullptr;
  AVFrame *frame_ = nullptr;
  AVPacket *packet_ = nullptr;
  std::vector<float> left_, right_; // samples waiting for a whole frame
  int frameSize_ = 1024, delay_ = 0;
  qint64 given_ = 0, sent_ = 0, coded_ = 0;
  bool createFailed_ = false, headerWritten_ = false;
  QString error_;
};
