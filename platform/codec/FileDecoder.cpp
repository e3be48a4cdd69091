#include "platform/codec/FileDecoder.h"

#include <QFile>

#include "platform/base/NativePath.h"
#include "platform/codec/FfmpegStream.h"
#include "platform/codec/FileKind.h"
#include "platform/codec/Mpg123Stream.h"
#include "platform/codec/SndfileStream.h"

std::unique_ptr<TDecoder> OpenFileDecoder(const QString &path, bool native) {
  QFile file;
  if (!OpenNative(file, path, QIODevice::ReadOnly))
    return nullptr;
  const QByteArray head = file.read(FileKind::kHeadBytes);
  QByteArray behindTag;
  if (const qint64 tag = FileKind::Id3v2TagBytes(head); tag > 0 && file.seek(tag))
    behindTag = file.read(FileKind::kHeadBytes);
  const FileKind::THeadFormat format = FileKind::Sniff(head, behindTag);
  file.close();
  const std::string name = NativePath(path).toStdString();
  // By content: a damaged WAV, FLAC or MP4 must not be taken for MP3 frames by a resync.
  if (FileKind::IsGeneral(format))
    return TFfmpegStream::Open(name);
  if (format != FileKind::THeadFormat::Mp3)
    return TSndfileStream::Open(name, native);
  return TMpg123Stream::Open(name, native);
}
