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
} // namespace

TWavWriter::~TWavWriter() { file_.Close(); }

TWriteError TWavWriter::Open(const QString &dest, const QString &source) {
  if (!source.isEmpty() && SameFile(dest, source))
    return TWriteError::DestinationFile;
  failed_ = false;
  if (!file_.Open(dest)) {
    NoteCause(file_.Error());
    return TWriteError::DestinationFile;
  }
  // Both sizes stay 0 until Finish.
  const QByteArray header = "RIFF" + U32(0) + "WAVE" + "fmt " + U32(16) + U16(1) + U16(2) +
                            U32(44100) + U32(176400) + U16(4) + U16(16) + "data" + U32(0);
  return Append(header.constData(), header.size()) ? TWriteError::None : TWriteError::WritingWav;
}

bool TWavWriter::Append(const void *data, qint64 bytes) {
  if (file_.Write(data, bytes))
    return true;
  NoteCause(file_.Error());
  failed_ = true;
  return false;
}

TWriteError TWavWriter::Write(const int16_t *pcm, qint64 bytes) {
  return Append(pcm, bytes) ? TWriteError::None : TWriteError::WritingWav;
}

TWriteError TWavWriter::Finish() {
  if (!file_.IsOpen())
    return TWriteError::WritingWav;
  bool ok = !failed_;
  // The data written, and no more than the 32-bit fields can say.
  const qint64 data = qBound<qint64>(0, file_.Pos() - HeaderBytes, 0xFFFFFFFFLL - 36);
  // The tags follow the data, after a pad byte where the data are odd; a file
  // too large for the RIFF size to count them goes without.
  QByteArray tags = TagBlocks::WavChunks(Tags());
  if (data % 2 && !tags.isEmpty())
    tags.prepend('\0');
  if (ok && !tags.isEmpty() && file_.Pos() - 8 + tags.size() <= 0xFFFFFFFFLL)
    ok = Append(tags.constData(), tags.size());
  const qint64 riff = qMin<qint64>(file_.Pos() - 8, 0xFFFFFFFFLL);
  ok = file_.Seek(4) && file_.Write(U32(quint32(riff)).constData(), 4) && ok;
  ok = file_.Seek(40) && file_.Write(U32(quint32(data)).constData(), 4) && ok;
  ok = file_.Close() && ok;
  if (!ok)
    NoteCause(file_.Error());
  return ok ? TWriteError::None : TWriteError::WritingWav;
}
