#include "platform/codec/Mpg123Stream.h"

#include <mpg123.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/codec/ReadAheadFile.h"

namespace {
// Bytes of the MPEG audio frame at p (`avail` bytes on), and in `kind` the
// version, layer, sample rate and free format that every frame of a stream
// shares; 0 for no frame or a reserved value. A free-format header (bit-rate
// index 0) has no size of its own: `freeBytes` gives the stream's, unpadded,
// and 0 refuses it.
int FrameBytes(const unsigned char *p, size_t avail, int *kind, bool *silent, int freeBytes = 0) {
  if (avail < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
    return 0;
  const int version = (p[1] >> 3) & 3;     // 0: 2.5, 1: reserved, 2: 2, 3: 1
  const int layer = 3 - ((p[1] >> 1) & 3); // 0: I, 1: II, 2: III, 3: reserved
  const int rateIndex = (p[2] >> 2) & 3;
  const int bitrateIndex = p[2] >> 4;
  // MPEG 2.5 is defined for layer III only: its layer II "headers" are grey
  // pixels (0xFF 0xE4 0xE4 0xE4) in uncompressed images.
  if (version == 1 || layer == 3 || (version == 0 && layer != 2) || rateIndex == 3 ||
      (bitrateIndex == 0 && freeBytes <= 0) || bitrateIndex == 15 || (p[3] & 3) == 2)
    return 0;
  static const short kbps[2][3][15] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  static const int rates[3] = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  const int bitrate = kbps[mpeg1 ? 0 : 1][layer][bitrateIndex] * 1000;
  const int rate = rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  const int padding = (p[2] >> 1) & 1;
  *kind = (bitrateIndex == 0) << 6 | version << 4 | layer << 2 | rateIndex;
  if (layer != 0)
    return (bitrateIndex == 0 ? freeBytes : (layer == 2 && !mpeg1 ? 72 : 144) * bitrate / rate) +
           padding;
  // Layer I headers (0xFF 0xFF ...) abound in machine code, so its frames must
  // also hold no forbidden bit allocation (15): 4 bits a subband and channel,
  // one for both channels above the joint stereo bound.
  const int mode = p[3] >> 6;
  const int bound = mode == 1 ? ((p[3] >> 4) & 3) * 4 + 4 : 32;
  const int nibbles = mode == 3 ? 32 : bound * 2 + (32 - bound);
  const size_t from = (p[1] & 1) ? 4 : 6; // after the CRC, if any
  if (avail < from + size_t(nibbles + 1) / 2)
    return 0;
  *silent = true;
  for (int i = 0; i < nibbles; ++i) {
    const int bits = (p[from + size_t(i / 2)] >> (i % 2 ? 0 : 4)) & 15;
    if (bits == 15)
      return 0;
    *silent = *silent && bits == 0;
  }
  return bitrateIndex == 0 ? freeBytes + padding * 4 : (12 * bitrate / rate + padding) * 4;
}

// Two bytes of sync occur by chance in any file, and mpg123 plays on from
// there: a stream is believed only where this many frames follow each other
// exactly, all of one kind. A layer I frame holds a third of the sound of the
// others, so it takes three times as many.
constexpr int ChainFrames = 4;
constexpr int MaxFrameBytes = 2881; // layer II at 160 kbit/s and 8 kHz, padded
// Free format goes up to 640 kbit/s: layer III at 32 kHz is 2880 bytes a frame.
constexpr int MaxFreeFrameBytes = 4096;
// How far past the tags the chain may start: leading junk, or the first frames
// of a song damaged at its start.
constexpr size_t SearchBytes = 65536;

bool ChainAt(const std::vector<unsigned char> &buf, size_t at, int freeBytes) {
  int first = -1, needed = ChainFrames, lastBytes = 0;
  for (int n = 0; n < needed; ++n) {
    int kind = 0;
    bool silent = false;
    const int bytes =
        at < buf.size() ? FrameBytes(&buf[at], buf.size() - at, &kind, &silent, freeBytes) : 0;
    if (!bytes || (first >= 0 && kind != first))
      return false;
    const bool layer1 = (kind >> 2 & 3) == 0;
    if (first < 0)
      needed = layer1 ? ChainFrames * 3 : ChainFrames;
    // Unrolled machine code repeats whole blocks; sound repeats a frame byte
    // for byte only where it is silent.
    if (layer1 && !silent && bytes == lastBytes && at + size_t(bytes) <= buf.size() &&
        std::equal(&buf[at - size_t(bytes)], &buf[at], &buf[at]))
      return false;
    first = kind;
    lastBytes = bytes;
    at += size_t(bytes);
  }
  return true;
}

// A chain from `at`. A free-format stream's frame size shows only as the
// distance to the next header of the same stream: each such candidate is tried.
bool StreamAt(const std::vector<unsigned char> &buf, size_t at) {
  if (at + 4 > buf.size() || buf[at] != 0xFF)
    return false;
  if (buf[at + 2] >> 4 != 0)
    return ChainAt(buf, at, 0);
  const unsigned char *p = &buf[at];
  const bool layer1 = ((p[1] >> 1) & 3) == 3;
  const int padding = (p[2] >> 1) & 1;
  const size_t end = std::min(buf.size() - 4, at + MaxFreeFrameBytes);
  for (size_t next = at + 8; next < end; ++next) {
    const unsigned char *q = &buf[next];
    // Same sync, version, layer and CRC; index 0 and the same rate; the same channel mode.
    if (q[0] != 0xFF || q[1] != p[1] || (q[2] & 0xFC) != (p[2] & 0xFC) ||
        (q[3] & 0xC0) != (p[3] & 0xC0))
      continue;
    const int freeBytes = int(next - at) - padding * (layer1 ? 4 : 1);
    if (freeBytes > 0 && ChainAt(buf, at, freeBytes))
      return true;
  }
  return false;
}

// Whether the Xing or Info header in the layer III frame at p counts more
// frames than `dataBytes` can hold at the stream's lowest bit rate. mpg123
// takes time in proportion to that count while it resamples (any rate but
// 44100 Hz): a damaged count of billions would hold the open for half a minute.
bool InfoCountImpossible(const unsigned char *p, size_t avail, off_t dataBytes) {
  if (avail < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0 || ((p[1] >> 1) & 3) != 1)
    return false;
  const bool mpeg1 = ((p[1] >> 3) & 3) == 3, mono = (p[3] >> 6) == 3;
  // Where mpg123 looks: past the header and the side information.
  const size_t at = 4 + (mono ? (mpeg1 ? 17 : 9) : (mpeg1 ? 32 : 17));
  if (avail < at + 12 ||
      (std::memcmp(p + at, "Xing", 4) != 0 && std::memcmp(p + at, "Info", 4) != 0))
    return false;
  auto be32 = [](const unsigned char *q) {
    return quint32(q[0]) << 24 | quint32(q[1]) << 16 | quint32(q[2]) << 8 | q[3];
  };
  if (!(be32(p + at + 4) & 1))
    return false; // no frame count
  const unsigned char lowest[4] = {p[0], p[1], static_cast<unsigned char>((p[2] & 0x0C) | 0x10),
                                   p[3]};
  int kind = 0;
  bool silent = false;
  const int minBytes = FrameBytes(lowest, 4, &kind, &silent);
  return minBytes > 0 && off_t(be32(p + at + 8)) > dataBytes / minBytes + 1;
}

// Whether the file holds MPEG audio frames near its start, after any ID3v2
// tags (whose size says how much to pass over, pictures and padding included);
// in `badCount` whether a Xing or Info header is to be ignored.
bool LooksLikeMpegAudio(TReadAheadFile &f, bool *badCount) {
  off_t start = 0;
  unsigned char tag[10];
  while (f.Seek(start, SEEK_SET) >= 0 && f.Read(tag, 10) == 10 && tag[0] == 'I' &&
         tag[1] == 'D' && tag[2] == '3' && tag[3] != 0xFF && tag[4] != 0xFF) {
    off_t size = 0;
    const bool syncsafe = !((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80);
    for (int i = 6; i < 10; ++i)
      size = syncsafe ? size << 7 | tag[i] : size << 8 | tag[i]; // some writers forget
    start += 10 + size + (tag[5] & 0x10 ? 10 : 0); // the flag marks a footer
  }
  std::vector<unsigned char> buf(SearchBytes +
                                 ChainFrames * 3 * size_t(std::max(MaxFrameBytes, MaxFreeFrameBytes)));
  if (f.Seek(start, SEEK_SET) < 0)
    return false;
  const ssize_t got = f.Read(buf.data(), buf.size());
  buf.resize(got > 0 ? size_t(got) : 0);
  const off_t fileBytes = f.Size();
  for (size_t at = 0; at < SearchBytes && at < buf.size(); ++at)
    if (StreamAt(buf, at)) {
      // mpg123 reads the header in the first frame it takes, which may come
      // before the chain: it asks for fewer frames in a row.
      for (size_t p = 0; p <= at && fileBytes >= 0 && !*badCount; ++p)
        *badCount = InfoCountImpossible(&buf[p], buf.size() - p, fileBytes - start - off_t(p));
      return true;
    }
  return false;
}

// A full scan gives the exact length of any file and fills the seek index,
// at some 2 ms a minute of music. It is skipped only where the encoder's
// header counts the frames of a constant bit rate and the file is as long as
// that count needs: a cut file would otherwise keep its whole length.
// Without that header (whose encoder delay mpg123 reports) the count is a guess
// from the first frame's size, short for a variable rate that starts high.
bool HeaderLengthHolds(mpg123_handle *h, off_t size) {
  long accurate = 0, delay = -1;
  mpg123_frameinfo2 fi{};
  if (mpg123_getstate(h, MPG123_ACCURATE, &accurate, nullptr) != MPG123_OK || !accurate ||
      mpg123_getstate(h, MPG123_ENC_DELAY, &delay, nullptr) != MPG123_OK || delay < 0 ||
      mpg123_info2(h, &fi) != MPG123_OK || fi.vbr != MPG123_CBR || fi.framesize <= 0)
    return false;
  const off_t frames = mpg123_framelength(h);
  if (frames <= 0 || size < 0)
    return false;
  // Frames differ by one padding byte: allow for it and a little more.
  const double needed = double(frames) * double(fi.framesize + 4) * 0.98;
  return double(size) >= needed;
}
ssize_t ReadFile(void *file, void *to, size_t bytes) {
  return static_cast<TReadAheadFile *>(file)->Read(to, bytes);
}

off_t SeekFile(void *file, off_t offset, int whence) {
  return static_cast<TReadAheadFile *>(file)->Seek(offset, whence);
}
} // namespace

void TMpg123Stream::Closer::operator()(mpg123_handle_struct *h) const { mpg123_delete(h); }
TMpg123Stream::~TMpg123Stream() = default;

std::unique_ptr<TMpg123Stream> TMpg123Stream::Open(const std::string &path, bool native) {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });

  std::unique_ptr<TReadAheadFile> file = TReadAheadFile::Open(path);
  bool badCount = false;
  if (!file || !LooksLikeMpegAudio(*file, &badCount) || file->Seek(0, SEEK_SET) != 0)
    return nullptr;
  int err = MPG123_OK;
  mpg123_handle *h = mpg123_new(nullptr, &err);
  if (!h)
    return nullptr;
  std::unique_ptr<TMpg123Stream> s(new TMpg123Stream);
  s->file_ = std::move(file);
  s->mh_.reset(h);
  // Damaged files are ours to report; mpg123 would otherwise print to stderr.
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // The encoder's delay and padding, as the LAME or Xing tag records them, are
  // cut away, so parts of one recording join without a gap or a click.
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0);
  // Its frames are then decoded as they stand, and counted by the scan below.
  if (badCount)
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME, 0);
  mpg123_format_none(h);
  if (native) {
    // Every rate and both channel counts offered: mpg123 takes the stream's own.
    const long *rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
      mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  } else if (mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK) {
    return nullptr;
  }
  // The stream owns the file and outlives mpg123's use of it: no cleanup call.
  if (mpg123_replace_reader_handle(h, ReadFile, SeekFile, nullptr) != MPG123_OK ||
      mpg123_open_handle(h, s->file_.get()) != MPG123_OK)
    return nullptr;
  long rate = 0;
  int channels = 0, encoding = 0;
  // Reads up to the first frame: fails when none is found.
  if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK ||
      encoding != MPG123_ENC_SIGNED_16 || (!native && (rate != 44100 || channels != 2)))
    return nullptr;
  s->native_ = native;
  s->format_.Rate = int(rate);
  s->format_.Channels = channels;
  if (native) {
    // A change of format within the stream would change what a frame is.
    mpg123_format_none(h);
    mpg123_format(h, rate, channels, MPG123_ENC_SIGNED_16);
  }
  // Found by its first frames, the song may search further past a damaged
  // stretch than a file of unknown content may at its start.
  mpg123_param(h, MPG123_RESYNC_LIMIT, -1, 0);
  if (!HeaderLengthHolds(h, s->file_->Size()) && mpg123_scan(h) != MPG123_OK)
    return nullptr;
  const off_t len = mpg123_length(h);
  if (len <= 0)
    return nullptr;
  s->length_ = len;
  return s;
}

qint64 TMpg123Stream::Read(int16_t *out, qint64 frames) { return native_ ? 0 : ReadFrames(out, frames); }

qint64 TMpg123Stream::ReadSamples(double *out, qint64 frames) {
  if (!native_)
    return TDecoder::ReadSamples(out, frames);
  const int channels = format_.Channels;
  int16_t pcm[4096];
  qint64 got = 0;
  while (got < frames) {
    const qint64 n = ReadFrames(pcm, qMin<qint64>(4096 / channels, frames - got));
    for (qint64 i = 0; i < n * channels; ++i)
      out[got * channels + i] = pcm[i] / 32768.0;
    got += n;
    if (n == 0)
      break;
  }
  return got;
}

qint64 TMpg123Stream::ReadFrames(int16_t *out, qint64 frames) {
  const int channels = format_.Channels;
  frames = qMin(frames, length_ - pos_);
  qint64 got = 0;
  while (got < frames && !ended_) {
    size_t done = 0;
    const int rc = mpg123_read(mh_.get(), reinterpret_cast<unsigned char *>(out + got * channels),
                               size_t(frames - got) * 2 * size_t(channels), &done);
    // mpg123 hands back the last block together with DONE: count it first.
    got += qint64(done / (2 * size_t(channels)));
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
