#include "audio/WavWriter.h"

#include <QtEndian>
#include <vector>

#include "platform/FileExists.h"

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

TWavWriter::~TWavWriter() { file_.close(); }

bool TWavWriter::Create(const QString &path, const QString &source) {
  if (!source.isEmpty() && SameFile(path, source))
    return false;
  file_.setFileName(path);
  failed_ = false;
  error_.clear();
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return Failed();
  // Both sizes stay 0 until Finish.
  const QByteArray header = "RIFF" + U32(0) + "WAVE" + "fmt " + U32(16) + U16(1) + U16(2) +
                            U32(44100) + U32(176400) + U16(4) + U16(16) + "data" + U32(0);
  return Append(header.constData(), header.size());
}

bool TWavWriter::Append(const void *data, qint64 bytes) {
  if (file_.write(static_cast<const char *>(data), bytes) == bytes)
    return true;
  return Failed();
}

// The first failure's reason is kept: a later one is often only its echo.
bool TWavWriter::Failed() {
  if (error_.isEmpty())
    error_ = file_.errorString();
  failed_ = true;
  return false;
}

bool TWavWriter::Finish() {
  if (!file_.isOpen())
    return false;
  bool ok = file_.flush() && !failed_;
  // The data written, and no more than the 32-bit fields can say.
  const qint64 data = qBound<qint64>(0, file_.pos() - HeaderBytes, 0xFFFFFFFFLL - 36);
  ok = file_.seek(4) && file_.write(U32(quint32(data + 36))) == 4 && ok;
  ok = file_.seek(40) && file_.write(U32(quint32(data))) == 4 && ok;
  ok = file_.flush() && ok;
  if (!ok)
    Failed();
  file_.close();
  return ok;
}

TCopyResult CopyStreamToWav(AudioLib::Handle stream, TWavWriter &wav,
                            const std::function<bool(qint64)> &afterBlock) {
  std::vector<char> block(static_cast<size_t>(TWavWriter::BlockBytes));
  while (AudioLib::ChannelState(stream) != AudioLib::StateStopped) {
    const qint64 n = AudioLib::ChannelReadData(stream, block.data(), TWavWriter::BlockBytes);
    if (n > 0 && !wav.Append(block.data(), n))
      return TCopyResult::WriteFailed;
    if (!afterBlock(qMax<qint64>(n, 0)))
      return TCopyResult::Stopped;
  }
  return TCopyResult::Completed;
}
