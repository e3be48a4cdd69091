#include "TagFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "platform/codec/FlacEncoder.h"

namespace TagFixture {

namespace {
QByteArray Be(quint32 v, int bytes) {
  QByteArray b;
  for (int i = bytes - 1; i >= 0; --i)
    b += char((v >> (8 * i)) & 0xFF);
  return b;
}
QByteArray Le32(quint32 v) {
  char b[4];
  qToLittleEndian(v, b);
  return QByteArray(b, 4);
}
QByteArray Syncsafe(quint32 v) {
  const char b[4] = {char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F), char(v & 0x7F)};
  return QByteArray(b, 4);
}
} // namespace

QByteArray Text(Encoding e, const QString &text) {
  QByteArray b(1, char(e));
  switch (e) {
  case Latin1:
    return b + text.toLatin1();
  case Utf8:
    return b + text.toUtf8();
  case Utf16Bom: {
    b += "\xFF\xFE";
    for (QChar c : text)
      b += char(c.unicode() & 0xFF), b += char(c.unicode() >> 8);
    return b;
  }
  case Utf16Be:
    for (QChar c : text)
      b += char(c.unicode() >> 8), b += char(c.unicode() & 0xFF);
    return b;
  }
  return b;
}

QByteArray Frame(int version, const QByteArray &id, const QByteArray &body) {
  if (version == 2)
    return id + Be(quint32(body.size()), 3) + body;
  return id + (version == 4 ? Syncsafe(quint32(body.size())) : Be(quint32(body.size()), 4)) +
         QByteArray(2, '\0') + body;
}

QByteArray Id3v2(int version, const QByteArray &frames) {
  return QByteArray("ID3") + char(version) + '\0' + '\0' + Syncsafe(quint32(frames.size())) + frames;
}

QByteArray Id3v1(const QByteArray &title, const QByteArray &artist, const QByteArray &album, int track) {
  auto field = [](const QByteArray &b, int n) { return b.left(n) + QByteArray(n - qMin(n, int(b.size())), '\0'); };
  return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field("2001", 4) +
         field("", 28) + '\0' + char(track) + char(255);
}

QByteArray Ape(const std::vector<std::pair<QByteArray, QString>> &items) {
  QByteArray body;
  for (const auto &[key, value] : items) {
    const QByteArray v = value.toUtf8();
    body += Le32(quint32(v.size())) + Le32(0) + key + '\0' + v;
  }
  auto frame = [&](quint32 flags) {
    return "APETAGEX" + Le32(2000) + Le32(quint32(body.size() + 32)) + Le32(quint32(items.size())) +
           Le32(flags) + QByteArray(8, '\0');
  };
  return frame(0xA0000000) + body + frame(0x80000000);
}

QByteArray Mp3Audio() {
  // MPEG-1 layer III, 128 kbit/s, 44100 Hz: 417 bytes a frame.
  QByteArray frame = QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(413, '\0');
  return frame.repeated(4);
}

QByteArray Chunk(const QByteArray &id, const QByteArray &body) {
  QByteArray c = id + Le32(quint32(body.size())) + body;
  if (body.size() % 2)
    c += '\0';
  return c;
}

QByteArray Wav(const QByteArray &chunksAfterData) {
  const QByteArray fmt = Le32(0x00020001).left(2) + QByteArray("\x02\x00", 2) + Le32(44100) + Le32(176400) +
                         QByteArray("\x04\x00\x10\x00", 4);
  const QByteArray chunks = Chunk("fmt ", fmt) + Chunk("data", QByteArray(400, '\0')) + chunksAfterData;
  return "RIFF" + Le32(quint32(chunks.size() + 4)) + "WAVE" + chunks;
}

QByteArray InfoList(const std::vector<std::pair<QByteArray, QByteArray>> &fields) {
  QByteArray body = "INFO";
  for (const auto &[id, value] : fields)
    body += Chunk(id, value + '\0');
  return Chunk("LIST", body);
}

QByteArray TaggedMp3(const QString &title, const QString &artist, const QString &album) {
  QByteArray frames;
  if (!title.isEmpty())
    frames += Frame(4, "TIT2", Text(Utf8, title));
  if (!artist.isEmpty())
    frames += Frame(4, "TPE1", Text(Utf8, artist));
  if (!album.isEmpty())
    frames += Frame(4, "TALB", Text(Utf8, album));
  return (frames.isEmpty() ? QByteArray() : Id3v2(4, frames)) + Mp3Audio();
}

QByteArray Flac(const std::vector<std::pair<std::string, std::string>> &comments) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/t.flac";
  TFlacEncoder e;
  const std::vector<int32_t> pcm(2 * 4410);
  if (!e.Open(QFile::encodeName(path).toStdString(), TPcmFormat{}, 4410, 5, comments) ||
      !e.Write(pcm.data(), 4410) ||
      !e.Finish())
    return QByteArray();
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString SongFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
  const QString path = dir.path() + "/" + name;
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
    return QString();
  return path;
}

} // namespace TagFixture
