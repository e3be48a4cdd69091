#include "audio/WavWriter.h"

#include <QtEndian>

#include "platform/base/FileExists.h"
#include "platform/tags/TagBlocks.h"

namespace {
QByteArray U32(quint32 v) {
  char b[4];
  qToLittleEndian(v, b);
  return QByteArray(b, 4);
}
QByteArray U16(quint16 v) {
  char b[2];
  qToLittleEndian(v, b);
  return QByteArray(b, 2);
}
// KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT after their first two bytes.
const char kGuidTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
constexpr quint16 kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
} // namespace

TWavWriter::~TWavWriter() { file_.Close(); }

QByteArray TWavWriter::Header(const TPcmFormat &f, qint64 *dataSizeAt, qint64 *factAt) {
  const int bytes = (f.Bits + 7) / 8;
  const quint16 tag = f.Float ? kFloat : kPcm;
  const bool extensible = f.Channels > 2 || (!f.Float && f.Bits > 16) || f.ChannelMask != 0;
  QByteArray fmt = U16(extensible ? kExtensible : tag) + U16(quint16(f.Channels)) + U32(quint32(f.Rate)) +
                   U32(quint32(f.Rate * f.Channels * bytes)) + U16(quint16(f.Channels * bytes)) +
                   U16(quint16(bytes * 8));
  if (extensible)
    fmt += U16(22) + U16(quint16(f.Bits)) + U32(f.Mask()) + U16(tag) + QByteArray(kGuidTail, 14);
  else if (f.Float)
    fmt += U16(0); // no extension, but said so, as non-PCM formats must
  QByteArray h = "RIFF" + U32(0) + "WAVE" + "fmt " + U32(quint32(fmt.size())) + fmt;
  *factAt = 0;
  if (f.Float) { // non-PCM data say how many frames they hold
    h += "fact" + U32(4);
    *factAt = h.size();
    h += U32(0);
  }
  h += "data";
  *dataSizeAt = h.size();
  return h + U32(0);
}

TWriteError TWavWriter::Open(const QString &dest, const QString &source, const TPcmFormat &format, qint64) {
  if (!source.isEmpty() && SameFile(dest, source))
    return TWriteError::DestinationFile;
  failed_ = false;
  format_ = LosslessFormat(format, bits_, true);
  if (!file_.Open(dest)) {
    NoteCause(file_.Error());
    return TWriteError::DestinationFile;
  }
  const QByteArray header = Header(format_, &dataSizeAt_, &factAt_);
  return Append(header.constData(), header.size()) ? TWriteError::None : TWriteError::WritingWav;
}

bool TWavWriter::Append(const void *data, qint64 bytes) {
  if (file_.Write(data, bytes))
    return true;
  NoteCause(file_.Error());
  failed_ = true;
  return false;
}

TWriteError TWavWriter::Write(const double *samples, qint64 frames) {
  const qint64 n = frames * format_.Channels;
  const int width = (format_.Bits + 7) / 8;
  bytes_.resize(size_t(n * width));
  char *out = bytes_.data();
  for (qint64 i = 0; i < n; ++i, out += width) {
    if (format_.Float) {
      qToLittleEndian(float(samples[i]), out);
      continue;
    }
    const int32_t v = ToInteger(samples[i], format_.Bits);
    if (width == 1) // 8-bit WAV is unsigned
      *out = char(v + 128);
    else
      for (int b = 0; b < width; ++b)
        out[b] = char(v >> (8 * b));
  }
  return Append(bytes_.data(), qint64(bytes_.size())) ? TWriteError::None : TWriteError::WritingWav;
}

TWriteError TWavWriter::Finish() {
  if (!file_.IsOpen())
    return TWriteError::WritingWav;
  bool ok = !failed_;
  const qint64 headerBytes = dataSizeAt_ + 4;
  // The data written, and no more than the 32-bit fields can say.
  const qint64 data = qBound<qint64>(0, file_.Pos() - headerBytes, 0xFFFFFFFFLL - headerBytes);
  // The tags follow the data, after a pad byte where the data are odd; a file
  // too large for the RIFF size to count them goes without.
  QByteArray tags = TagBlocks::WavChunks(Tags());
  if (data % 2 && !tags.isEmpty())
    tags.prepend('\0');
  if (ok && !tags.isEmpty() && file_.Pos() - 8 + tags.size() <= 0xFFFFFFFFLL)
    ok = Append(tags.constData(), tags.size());
  const qint64 riff = qMin<qint64>(file_.Pos() - 8, 0xFFFFFFFFLL);
  auto patch = [&](qint64 at, quint32 value) { return file_.Seek(at) && file_.Write(U32(value).constData(), 4); };
  ok = patch(4, quint32(riff)) && ok;
  ok = patch(dataSizeAt_, quint32(data)) && ok;
  const qint64 frameBytes = qint64(format_.Channels) * ((format_.Bits + 7) / 8);
  if (factAt_)
    ok = patch(factAt_, quint32(data / frameBytes)) && ok;
  ok = file_.Close() && ok;
  if (!ok)
    NoteCause(file_.Error());
  return ok ? TWriteError::None : TWriteError::WritingWav;
}
