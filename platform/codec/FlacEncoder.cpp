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
  // The header's blocks, in the order flac writes them.
  std::vector<FLAC__StreamMetadata *> blocks;
  FLAC__StreamMetadata *Add(FLAC__MetadataType type) {
    FLAC__StreamMetadata *b = FLAC__metadata_object_new(type);
    if (b)
      blocks.push_back(b);
    return b;
  }
  ~TLibFlac() {
    if (enc)
      FLAC__stream_encoder_delete(enc);
    for (FLAC__StreamMetadata *b : blocks)
      FLAC__metadata_object_delete(b);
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

bool TFlacEncoder::Open(const std::string &path, const TPcmFormat &format, qint64 frames, int level,
                        const TComments &comments, const TPicture *cover) {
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
  FLAC__StreamEncoder *e = flac_->enc;
  const bool cd = format.IsCd();
  bool ok = e && !format.Float && FLAC__stream_encoder_set_channels(e, unsigned(format.Channels)) &&
            FLAC__stream_encoder_set_bits_per_sample(e, unsigned(format.Bits)) &&
            FLAC__stream_encoder_set_sample_rate(e, unsigned(format.Rate)) &&
            FLAC__stream_encoder_set_compression_level(e, unsigned(level)) &&
            FLAC__stream_encoder_set_do_md5(e, !cd); // a CD's taken by hash_
  if (ok && frames > 0) {
    FLAC__StreamMetadata *seek = flac_->Add(FLAC__METADATA_TYPE_SEEKTABLE);
    ok = seek && FLAC__stream_encoder_set_total_samples_estimate(e, FLAC__uint64(frames)) &&
         FLAC__metadata_object_seektable_template_append_spaced_points_by_samples(
             seek, unsigned(format.Rate) * kSeekPointSeconds, FLAC__uint64(frames)) &&
         FLAC__metadata_object_seektable_template_sort(seek, true);
  }
  TComments all = comments;
  if (format.ChannelMask)
    all.emplace_back("WAVEFORMATEXTENSIBLE_CHANNEL_MASK",
                     QByteArray("0x") + QByteArray::number(format.ChannelMask, 16).rightJustified(4, '0'));
  FLAC__StreamMetadata *vorbis = ok ? flac_->Add(FLAC__METADATA_TYPE_VORBIS_COMMENT) : nullptr;
  ok = ok && vorbis;
  for (const auto &[name, value] : all) {
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    ok = ok &&
         FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name.c_str(),
                                                                        value.c_str()) &&
         FLAC__metadata_object_vorbiscomment_append_comment(vorbis, entry, false);
  }
  if (ok && cover && !cover->Data.isEmpty()) {
    FLAC__StreamMetadata *picture = flac_->Add(FLAC__METADATA_TYPE_PICTURE);
    std::string mime = cover->Mime, description = cover->Description;
    ok = picture &&
         FLAC__metadata_object_picture_set_mime_type(picture, mime.data(), true) &&
         FLAC__metadata_object_picture_set_description(
             picture, reinterpret_cast<FLAC__byte *>(description.data()), true) &&
         FLAC__metadata_object_picture_set_data(
             picture, reinterpret_cast<FLAC__byte *>(const_cast<char *>(cover->Data.constData())),
             FLAC__uint32(cover->Data.size()), true);
    if (ok)
      picture->data.picture.type = FLAC__STREAM_METADATA_PICTURE_TYPE_FRONT_COVER;
  }
  FLAC__StreamMetadata *padding = ok ? flac_->Add(FLAC__METADATA_TYPE_PADDING) : nullptr;
  if (padding)
    padding->length = kPaddingBytes;
  ok = ok && padding &&
       FLAC__stream_encoder_set_metadata(e, flac_->blocks.data(), unsigned(flac_->blocks.size()));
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
  if (cd)
    hash_ = std::make_unique<THash>();
  open_ = true;
  return true;
}

bool TFlacEncoder::Write(const int32_t *samples, size_t frames) {
  if (!open_)
    return false;
  if (hash_) {
    narrow_.assign(samples, samples + frames * 2);
    hash_->Add(narrow_.data(), frames);
  }
  if (FLAC__stream_encoder_process_interleaved(flac_->enc, samples, uint32_t(frames)))
    return true;
  Fail(FLAC__stream_encoder_get_resolved_state_string(flac_->enc));
  return false;
}

bool TFlacEncoder::Finish() {
  bool ok = open_ && FLAC__stream_encoder_finish(flac_->enc);
  if (open_ && !ok)
    Fail(FLAC__stream_encoder_get_resolved_state_string(flac_->enc));
  if (ok && hash_) {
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
