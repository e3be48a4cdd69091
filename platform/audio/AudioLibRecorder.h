#pragma once
// The recording output: a WAV file (16-bit stereo 44100 Hz) of everything the
// output plays, taken before the output gain, so that a recording equals the
// decoded audio sample for sample. Only the frames the streams delivered are
// written: the silence an output plays while idle, paused or after a song's
// last frame is not, so a gap between two songs shows only where the output
// joined them with nothing.
#include <cstdint>
#include <memory>
#include <string>

struct sf_private_tag;

class TWavRecorder {
public:
  // Null when the file cannot be created, with libsndfile's reason in *why.
  static std::unique_ptr<TWavRecorder> Create(const std::string &path, std::string *why = nullptr);
  // Called by one renderer at a time. After a failed write (a full disk)
  // the reason is said once and the recording stops where it failed.
  void Write(const int32_t *mix, int frames);

private:
  struct Closer {
    void operator()(sf_private_tag *f) const;
  };
  std::unique_ptr<sf_private_tag, Closer> sf_;
  std::unique_ptr<int16_t[]> buf_;
  int bufFrames_ = 0;
  std::string path_;
  bool failed_ = false;
};
