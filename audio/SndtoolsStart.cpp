// A song that does not start: what went wrong, in words the user reads.
#include <QFile>

#include "audio/Sndtools.h"
#include "platform/base/FileExists.h"
#include "platform/base/NativePath.h"
#include "platform/codec/FileKind.h"

using namespace AudioLib;

namespace {
// The file's first bytes name a kind of audio: a WAV or FLAC header, an ID3v2
// tag, or an MPEG frame header. Anything else decodes as nothing at all.
bool SaysItIsAudio(const QString &fileName) {
  QFile file;
  if (!OpenNative(file, fileName, QIODevice::ReadOnly))
    return false;
  const QByteArray head = file.read(12);
  if (head.size() < 4)
    return false;
  if (FileKind::SniffHead(head) != FileKind::THeadFormat::Mp3 || FileKind::Id3v2TagBytes(head) > 0)
    return true;
  const auto b0 = quint8(head[0]), b1 = quint8(head[1]);
  return b0 == 0xFF && (b1 & 0xE0) == 0xE0 && (b1 & 0x18) != 0x08 && (b1 & 0x06) != 0;
}
} // namespace

TTools::TStartResult TTools::StartResultOf(const QString &fileName, int code) {
  TStartFailure failure = TStartFailure::Output;
  if (code == ErrFileOpen)
    failure = FileExists(fileName) ? TStartFailure::Unreadable : TStartFailure::NotFound;
  else if (code == ErrFileForm)
    failure = SaysItIsAudio(fileName) ? TStartFailure::Damaged : TStartFailure::NotSupported;
  return {failure, code};
}

QString TTools::StartFailureText(const TStartResult &result) {
  switch (result.Failure) {
  case TStartFailure::None:
    return {};
  case TStartFailure::NotFound:
    return "file not found";
  case TStartFailure::Unreadable:
    return "the file cannot be read";
  case TStartFailure::NotSupported:
    return "not a supported audio file";
  case TStartFailure::Damaged:
    return "damaged";
  case TStartFailure::Output:
    break;
  }
  return ShortErrorName(result.Code);
}

void TTools::PlayFile(const QString &fileName, const QString &caption) {
  const TStartResult result = StartFile(fileName, caption);
  if (result)
    return;
  // An output failure the short table does not name is not reported.
  const QString why = StartFailureText(result);
  if (!why.isEmpty())
    ReportError(why + "\r\n" + fileName);
}
