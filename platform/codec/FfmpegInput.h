#pragma once
// A song file opened with libavformat, over I/O of our own: a file read
// through TReadAheadFile, or bytes in memory. It finds the file's audio
// stream and says in one word why a file has none that can be decoded.
// Used by one thread at a time; FFmpeg's own messages are silenced.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVIOContext;
struct AVStream;

namespace Ffmpeg {

enum class TError {
  None,
  Unreadable,  // the file cannot be opened or read
  Damaged,     // not a container libavformat reads, or one cut short (an MP4 without its index)
  NoAudio,     // a container without an audio stream (a silent video)
  Protected,   // the audio is encrypted (DRM, as in .m4p)
  Unsupported, // an audio stream of a codec that this FFmpeg cannot decode
};
// FFmpeg's own messages silenced, once for the process: a damaged file is
// reported by what the calls return, and lines of FFmpeg's on stderr would
// only clutter the command line's output.
void Quiet();

// "protected (DRM)": what the import log and the command line say.
QString ErrorText(TError e);

class TInput {
public:
  // Null with `why` set when the file holds no decodable audio stream.
  // `path` is the file name's exact bytes.
  static std::unique_ptr<TInput> OpenFile(const std::string &path, TError *why);
  // The same over a copy of `bytes`.
  static std::unique_ptr<TInput> OpenBytes(const QByteArray &bytes, TError *why);
  ~TInput();
  TInput(const TInput &) = delete;
  TInput &operator=(const TInput &) = delete;

  // Hands the file's bytes from its start, block by block, to `take` until
  // it returns false or they end; false when they cannot be read.
  bool ReadAll(const std::function<bool(const uint8_t *, int)> &take) const;
  // The same file or bytes opened once more, to be read on their own.
  std::unique_ptr<TInput> Again() const;

  AVFormatContext *Format() const { return fmt_; }
  AVStream *Stream() const; // the audio stream the decoder reads
  int StreamIndex() const { return stream_; }

  struct TSource; // where the bytes come from

private:
  TInput() = default;
  static std::unique_ptr<TInput> Open(std::unique_ptr<TSource> source, TError *why);

  // libavformat reads through io_, and io_ through source_: freed in that order.
  std::unique_ptr<TSource> source_;
  AVIOContext *io_ = nullptr;
  AVFormatContext *fmt_ = nullptr;
  int stream_ = -1;
};

} // namespace Ffmpeg
