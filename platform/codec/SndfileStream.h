#pragma once
// WAV and FLAC decoding through libsndfile; files that are not 16-bit stereo 44100 Hz
// are read as float, made stereo (mono doubled, further channels dropped) and
// resampled to 44100 Hz with libsoxr.
#include <memory>
#include <string>
#include <vector>

#include "platform/codec/AudioDecoder.h"

struct sf_private_tag;
struct soxr;
struct SF_INFO;
class TReadAheadFile;

// sf_open for every caller in the process. libsndfile keeps the error of a
// failed open in one global, which opens on several threads (the command
// line's workers) would write at once: they take turns.
sf_private_tag *OpenSndfile(const char *path, int mode, SF_INFO *info);

class TSndfileStream : public TDecoder {
public:
  // Null when libsndfile cannot read the file as WAV (RIFF, RF64 or Wave64) or FLAC, or
  // its header claims a rate outside 1 to 768 kHz or more than 64 channels.
  // `path` is the file name's exact bytes. native: for conversion, the file's
  // own rate, channels and sample format, read with ReadSamples only.
  static std::unique_ptr<TSndfileStream> Open(const std::string &path, bool native = false);
  ~TSndfileStream() override;

  qint64 LengthFrames() const override { return length_; }
  qint64 Read(int16_t *out, qint64 frames) override;
  bool Seek(qint64 frame) override;
  bool Failed() const override { return failed_; }
  TPcmFormat Format() const override { return format_; }
  qint64 ReadSamples(double *out, qint64 frames) override;

private:
  // After a read of `asked` source frames that gave `got`.
  void NoteRead(qint64 asked, qint64 got);
  struct FileCloser {
    void operator()(sf_private_tag *f) const;
  };
  struct SoxrDeleter {
    void operator()(soxr *s) const;
  };
  // Reads up to `frames` source frames as stereo float into in_; returns the count.
  qint64 ReadStereoFloat(qint64 frames);
  qint64 ReadResampled(int16_t *out, qint64 frames);

  // libsndfile reads through file_ to its last call: declared first, freed last.
  std::unique_ptr<TReadAheadFile> file_;
  std::unique_ptr<sf_private_tag, FileCloser> sf_;
  std::unique_ptr<soxr, SoxrDeleter> soxr_; // null when the file is already 44100 Hz
  int rate_ = 0, channels_ = 0;
  bool direct16_ = false; // 16-bit stereo 44100 Hz: read as it stands
  bool native_ = false;
  TPcmFormat format_;
  qint64 length_ = 0, pos_ = 0;
  std::vector<float> raw_, in_; // source frames; the same made stereo
  qint64 inOff_ = 0, inAvail_ = 0;
  bool inEnded_ = false;
  qint64 sourceFrames_ = 0, sourceRead_ = 0; // as the header states them, and read so far
  bool flac_ = false, failed_ = false;
};
