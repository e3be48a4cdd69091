// The hand-over message: a connection's bytes are read as a hand-over only
// when they are exactly its wire form; any path's wire form reads back whole,
// and every shorter part of it waits for the rest; bytes read in pieces read
// as they do whole.
#include <QtEndian>

#include "fuzz/targets/FuzzTargets.h"
#include "platform/desktop/InstanceGuard.h"

void FuzzHandOver(const uint8_t *data, size_t size) {
  const QByteArray received(reinterpret_cast<const char *>(data), qsizetype(size));
  const TGuardMessage m = TInstanceGuard::ParseMessage(received);
  if (m.kind == TGuardMessage::HandOver)
    FuzzCheck(TInstanceGuard::HandOverBytes(m.tag, m.data) == received,
              "a hand-over is read from bytes that are not its wire form");

  TGuardReader reader;
  TGuardMessage pieces;
  const qsizetype step = size > 0 ? data[0] % 7 + 1 : 1;
  for (qsizetype at = 0; at < received.size(); at += step)
    pieces = reader.Add(received.mid(at, step));
  FuzzCheck(pieces.kind == m.kind && pieces.tag == m.tag && pieces.data == m.data &&
                pieces.paths == m.paths,
            "bytes read in pieces read otherwise than whole");

  // The same bytes as a tag and a path.
  const quint32 tag = size >= 4 ? qFromLittleEndian<quint32>(data) : TInstanceGuard::HandOverTag;
  const QByteArray path = received.mid(size >= 4 ? 4 : 0);
  const QByteArray wire = TInstanceGuard::HandOverBytes(tag, path);
  const TGuardMessage sent = TInstanceGuard::ParseMessage(wire);
  FuzzCheck(sent.kind == TGuardMessage::HandOver && sent.tag == tag && sent.data == path,
            "a hand-over does not read back as itself");
  for (qsizetype n = 0; n < wire.size(); ++n)
    FuzzCheck(TInstanceGuard::ParseMessage(QByteArray::fromRawData(wire.constData(), n)).kind ==
                  TGuardMessage::Incomplete,
              "part of a hand-over is not taken for an unfinished one");
}
