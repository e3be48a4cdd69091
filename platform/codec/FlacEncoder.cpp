#include "platform/codec/FlacEncoder.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>
#include <QCryptographicHash>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platform/base/BlockWorker.h"

// Exported by libFLAC for its own command-line tool (its --no-md5-sum) but
// declared only in a header it does not install.
extern "C" FLAC__bool FLAC__stream_encoder_set_do_md5(FLAC__StreamEncoder *encoder,
                                                      FLAC__bool value);

namespace {
// Where the signature lies: after "fLaC", the block header and STREAMINFO's
// block and frame sizes, rate, channels, bits and sample count.
constexpr off_t kMd5Offset = 26;
// The signature is of the samples as little-endian bytes: the block as it
// lies in memory here.
static_assert(std::endian::native == std::endian::little);
} // namespace

// Takes the MD5 of each block on its own thread while the caller encodes the
// same block.
struct TFlacEncoder::THash {
  QCryptographicHash md5{QCryptographicHash::Md5};
  TBlockWorker worker{[this](const int16_t *samples, qint64 frames) {
    md5.addData(QByteArrayView(reinterpret_cast<const char *>(samples), frames * 4));
  }};
  void Add(const int16_t *pcm, size_t frames) { worker.Add(pcm, qint64(frames)); }
  QByteArray Result() {
    worker.Drain();
    return md5.result();
  }
};

struct TFlacEncoder::TLibFlac {
  FLAC__StreamEncoder *enc = FLAC__stream_encoder_new();
  FLAC__StreamMetadata *comments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
  FLAC__StreamMetadata *picture = nullptr;
  ~TLibFlac() {
    if (enc)
      FLAC__stream_encoder_delete(enc);
    for (FLAC__StreamMetadata *m : {comments, picture})
      if (m)
        FLAC__metadata_object_delete(m);
  }
};

TFlacEncoder::TFlacEncoder() = default;

TFlacEncoder::~TFlacEncoder() {
  // The encoder goes before the file it writes to.
  flac_.reset();
  hash_.reset();
  CloseFile();
}

void TFlacEncoder::Fail(const std::string &why) {
  if (error_.empty())
    error_ = why;
}

void TFlacEncoder::CloseFile() {
  if (fd_ >= 0 && ::close(fd_) != 0)
    Fail(std::strerror(errno));
  fd_ = -1;
}

bool TFlacEncoder::WriteAll(const unsigned char *data, size_t bytes) {
  while (bytes > 0) {
    const ssize_t n = ::write(fd_, data, bytes);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      writeFailed_ = true;
      Fail(n < 0 ? std::strerror(errno) : "nothing could be written");
      return false;
    }
    data += n;
    bytes -= size_t(n);
  }
  return true;
}

bool TFlacEncoder::Open(const std::string &path, int level, const TComments &comments,
                        const std::string &frontCover) {
  flac_.reset();
  hash_.reset();
  CloseFile();
  open_ = createFailed_ = writeFailed_ = false;
  error_.clear();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    createFailed_ = true;
    Fail(std::strerror(errno));
    return false;
  }
  flac_ = std::make_unique<TLibFlac>();
  if (!flac_->enc || !flac_->comments) {
    Fail("no memory for the encoder");
    return false;
  }
  FLAC__StreamEncoder *e = flac_->enc;
  bool ok = FLAC__stream_encoder_set_channels(e, 2) &&
            FLAC__stream_encoder_set_bits_per_sample(e, 16) &&
            FLAC__stream_encoder_set_sample_rate(e, 44100) &&
            FLAC__stream_encoder_set_compression_level(e, unsigned(level)) &&
            FLAC__stream_encoder_set_do_md5(e, false); // taken by hash_
  for (const auto &[name, value] : comments) {
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    ok = ok &&
         FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name.c_str(),
                                                                        value.c_str()) &&
         FLAC__metadata_object_vorbiscomment_append_comment(flac_->comments, entry, false);
  }
  FLAC__StreamMetadata *blocks[] = {flac_->comments, nullptr};
  if (ok && !frontCover.empty()) {
    FLAC__StreamMetadata *p = flac_->picture = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PICTURE);
    const bool png = frontCover.rfind("\x89PNG", 0) == 0;
    std::string mime = png ? "image/png" : "image/jpeg";
    std::vector<FLAC__byte> bytes(frontCover.begin(), frontCover.end());
    ok = p && FLAC__metadata_object_picture_set_mime_type(p, mime.data(), true) &&
         FLAC__metadata_object_picture_set_data(p, bytes.data(), FLAC__uint32(bytes.size()), true);
    if (ok)
      p->data.picture.type = FLAC__STREAM_METADATA_PICTURE_TYPE_FRONT_COVER;
    blocks[1] = p;
  }
  ok = ok && FLAC__stream_encoder_set_metadata(e, blocks, blocks[1] ? 2 : 1);
  if (!ok) {
    Fail("the encoder refused its settings");
    return false;
  }
  // The file is ours rather than libFLAC's, so a failed write keeps its errno.
  auto write = [](const FLAC__StreamEncoder *, const FLAC__byte buffer[], size_t bytes, uint32_t,
                  uint32_t, void *self) {
    return static_cast<TFlacEncoder *>(self)->WriteAll(buffer, bytes)
               ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
               : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
  };
  auto seek = [](const FLAC__StreamEncoder *, FLAC__uint64 offset, void *self) {
    auto *me = static_cast<TFlacEncoder *>(self);
    if (::lseek(me->fd_, off_t(offset), SEEK_SET) < 0) {
      me->writeFailed_ = true;
      me->Fail(std::strerror(errno));
      return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    }
    return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
  };
  auto tell = [](const FLAC__StreamEncoder *, FLAC__uint64 *offset, void *self) {
    const off_t at = ::lseek(static_cast<TFlacEncoder *>(self)->fd_, 0, SEEK_CUR);
    if (at < 0)
      return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
    *offset = FLAC__uint64(at);
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
  };
  const FLAC__StreamEncoderInitStatus init =
      FLAC__stream_encoder_init_stream(e, write, seek, tell, nullptr, this);
  if (init != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
    Fail(FLAC__StreamEncoderInitStatusString[init]);
    return false;
  }
  hash_ = std::make_unique<THash>();
  open_ = true;
  return true;
}

bool TFlacEncoder::Write(const int16_t *pcm, size_t frames) {
  if (!open_)
    return false;
  hash_->Add(pcm, frames);
  wide_.resize(frames * 2);
  for (size_t i = 0; i < frames * 2; ++i)
    wide_[i] = pcm[i];
  if (FLAC__stream_encoder_process_interleaved(flac_->enc, wide_.data(), uint32_t(frames)))
    return true;
  Fail(FLAC__stream_encoder_get_resolved_state_string(flac_->enc));
  return false;
}

bool TFlacEncoder::Finish() {
  bool ok = open_ && FLAC__stream_encoder_finish(flac_->enc);
  if (open_ && !ok)
    Fail(FLAC__stream_encoder_get_resolved_state_string(flac_->enc));
  if (ok) {
    const QByteArray md5 = hash_->Result();
    if (::pwrite(fd_, md5.constData(), size_t(md5.size()), kMd5Offset) != md5.size()) {
      writeFailed_ = true;
      Fail(std::strerror(errno));
    }
  }
  open_ = false;
  flac_.reset();
  hash_.reset();
  const bool hadError = !error_.empty();
  CloseFile();
  return ok && !hadError && error_.empty();
}
