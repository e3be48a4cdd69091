#include "platform/Mpg123Stream.h"

#include <mpg123.h>
#include <filesystem>
#include <mutex>

namespace {
// A full scan gives the exact length of any file and fills the seek index,
// at some 2 ms a minute of music. It is skipped only where the encoder's
// header counts the frames of a constant bit rate and the file is as long as
// that count needs: a cut file would otherwise keep its whole length.
bool HeaderLengthHolds(mpg123_handle *h, const std::string &path) {
  long accurate = 0;
  mpg123_frameinfo2 fi{};
  if (mpg123_getstate(h, MPG123_ACCURATE, &accurate, nullptr) != MPG123_OK || !accurate ||
      mpg123_info2(h, &fi) != MPG123_OK || fi.vbr != MPG123_CBR || fi.framesize <= 0)
    return false;
  const off_t frames = mpg123_framelength(h);
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (frames <= 0 || ec)
    return false;
  // Frames differ by one padding byte: allow for it and a little more.
  const double needed = double(frames) * double(fi.framesize + 4) * 0.98;
  return double(size) >= needed;
}
} // namespace

void TMpg123Stream::Closer::operator()(mpg123_handle_struct *h) const { mpg123_delete(h); }

std::unique_ptr<TMpg123Stream> TMpg123Stream::Open(const std::string &path) {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });

  int err = MPG123_OK;
  mpg123_handle *h = mpg123_new(nullptr, &err);
  if (!h)
    return nullptr;
  std::unique_ptr<TMpg123Stream> s(new TMpg123Stream);
  s->mh_.reset(h);
  // Damaged files are ours to report; mpg123 would otherwise print to stderr.
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(h);
  if (mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK)
    return nullptr;
  if (mpg123_open(h, path.c_str()) != MPG123_OK)
    return nullptr;
  long rate = 0;
  int channels = 0, encoding = 0;
  // Reads up to the first frame: fails when none is found.
  if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || rate != 44100 ||
      channels != 2 || encoding != MPG123_ENC_SIGNED_16)
    return nullptr;
  // Found by its first frames, the song may search further past a damaged
  // stretch than a file of unknown content may at its start.
  mpg123_param(h, MPG123_RESYNC_LIMIT, -1, 0);
  if (!HeaderLengthHolds(h, path) && mpg123_scan(h) != MPG123_OK)
    return nullptr;
  const off_t len = mpg123_length(h);
  if (len <= 0)
    return nullptr;
  s->length_ = len;
  return s;
}

qint64 TMpg123Stream::Read(int16_t *out, qint64 frames) {
  frames = qMin(frames, length_ - pos_);
  qint64 got = 0;
  while (got < frames && !ended_) {
    size_t done = 0;
    const int rc = mpg123_read(mh_.get(), reinterpret_cast<unsigned char *>(out + got * 2),
                               size_t(frames - got) * 4, &done);
    // mpg123 hands back the last block together with DONE: count it first.
    got += qint64(done / 4);
    if (rc == MPG123_NEW_FORMAT || (rc == MPG123_OK && done > 0))
      continue;
    if (rc != MPG123_OK)
      ended_ = true; // DONE, or an error the decoder cannot step over
    else if (done == 0)
      ended_ = true;
  }
  pos_ += got;
  return got;
}

bool TMpg123Stream::Seek(qint64 frame) {
  if (frame < 0 || frame > length_)
    return false;
  const off_t at = mpg123_seek(mh_.get(), off_t(frame), SEEK_SET);
  if (at < 0)
    return false;
  pos_ = at;
  ended_ = false;
  return true;
}
