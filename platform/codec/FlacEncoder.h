#pragma once
// FLAC files from 16-bit stereo 44100 Hz PCM through libFLAC's stream
// encoder: create the file, encode block by block, finish (which writes the
// stream's length and MD5 signature back into its header). Lossless at every
// level: decoding gives back exactly the samples given.
//
// One encoder per file, used by one thread at a time; any number may run at
// once. Every failure is a plain false with the reason kept in Error(); the
// file is closed by Finish or the destructor, never deleted.
//
// The MD5 signature of the samples is taken on a thread of the encoder's own
// while libFLAC encodes the same block: it is a fifth of the work, and
// libFLAC would do it in line.
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TFlacEncoder {
public:
  // Vorbis comments, e.g. {"TITLE", "Intro"}, written in the order given.
  using TComments = std::vector<std::pair<std::string, std::string>>;

  TFlacEncoder();
  ~TFlacEncoder();
  TFlacEncoder(const TFlacEncoder &) = delete;
  TFlacEncoder &operator=(const TFlacEncoder &) = delete;

  // Creates (or truncates) path and writes the stream's header. level: 0
  // fastest .. 8 smallest. False when the file cannot be created
  // (CreateFailed), the header cannot be written (WriteFailed) or libFLAC
  // refuses the settings. frontCover: a JPEG or PNG's bytes, written as the
  // front cover's PICTURE block; none when empty.
  bool Open(const std::string &path, int level, const TComments &comments = {},
            const std::string &frontCover = {});
  bool CreateFailed() const { return createFailed_; }
  // A write to the file failed (a full disk), in any call.
  bool WriteFailed() const { return writeFailed_; }
  // Interleaved left/right samples; frames: sample pairs. False when the data
  // cannot be written.
  bool Write(const int16_t *pcm, size_t frames);
  // Flushes the last frames, rewrites the header and closes. False when that
  // did not reach the file.
  bool Finish();
  // What failed, as the system or libFLAC says it; empty while nothing did.
  const std::string &Error() const { return error_; }

private:
  struct TLibFlac; // libFLAC's encoder and metadata, freed in that order
  void Fail(const std::string &why);
  void CloseFile();
  bool WriteAll(const unsigned char *data, size_t bytes);
  struct THash; // the signature's thread

  std::unique_ptr<TLibFlac> flac_;
  std::unique_ptr<THash> hash_;
  std::vector<int32_t> wide_; // the samples as libFLAC takes them
  int fd_ = -1;
  bool open_ = false, createFailed_ = false, writeFailed_ = false;
  std::string error_;
};
