#include "CdFixtures.h"

#include <QFile>
#include <cmath>
#include <unistd.h>
#include <zlib.h>

#include "platform/cd/CdAudio.h"

TDiscImage::TDiscImage(const QString &dir, const QString &name,
                       const std::vector<TDiscTrack> &tracks)
    : cue(dir + "/" + name + ".cue"), bin(dir + "/" + name + ".bin") {
  QByteArray image;
  QString sheet = "CATALOG 0614427902828\r\nPERFORMER \"Test Band\"\r\nTITLE \"Test Disc\"\r\n"
                  "FILE \"" + name + ".bin\" BINARY\r\n";
  for (size_t t = 0; t < tracks.size(); ++t) {
    const int start = image.size() / 2352;
    sheet += QString("  TRACK %1 %2\r\n").arg(t + 1, 2, 10, QChar('0')).arg(
        tracks[t].audio ? "AUDIO" : "MODE1/2352");
    if (tracks[t].audio)
      sheet += QString("    TITLE \"Song %1\"\r\n    ISRC GBAAA000000%1\r\n").arg(t + 1);
    sheet += QString("    INDEX 01 %1:%2:%3\r\n")
                 .arg(start / 75 / 60, 2, 10, QChar('0'))
                 .arg(start / 75 % 60, 2, 10, QChar('0'))
                 .arg(start % 75, 2, 10, QChar('0'));
    QByteArray bytes = tracks[t].audio ? CdSamples(tracks[t].sectors, int(t + 1))
                                       : QByteArray(tracks[t].sectors * 2352, '\x5A');
    image += bytes;
    trackBytes.push_back(bytes);
  }
  QFile b(bin), c(cue);
  if (!b.open(QIODevice::WriteOnly) || b.write(image) != image.size() ||
      !c.open(QIODevice::WriteOnly) || c.write(sheet.toUtf8()) < 0)
    qFatal("cannot write the disc image in %s", qPrintable(dir));
}

QByteArray CdSamples(int sectors, int tone) {
  QByteArray bytes;
  quint32 noise = 12345u * quint32(tone);
  const int frames = sectors * 588;
  for (int i = 0; i < frames; ++i) {
    for (int ch = 0; ch < 2; ++ch) {
      noise = noise * 1664525u + 1013904223u;
      const double sine = std::sin(2 * M_PI * (220.0 * tone + 110 * ch) * i / 44100);
      const int v = int(sine * 8000) + int(noise >> 19) - 4096;
      bytes.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); // little-endian
    }
  }
  return bytes;
}

QByteArray WavOf(const QByteArray &samples) {
  QByteArray h;
  auto u32 = [&h](quint32 v) {
    for (int i = 0; i < 4; ++i)
      h.append(char((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&h](quint16 v) { h.append(char(v & 0xFF)).append(char(v >> 8)); };
  h += "RIFF";
  u32(quint32(36 + samples.size()));
  h += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(2);
  u32(44100);
  u32(176400);
  u16(4);
  u16(16);
  h += "data";
  u32(quint32(samples.size()));
  return h + samples;
}

void TDiscImage::TruncateBin(int sectors) const {
  if (truncate(QFile::encodeName(bin).constData(), off_t(sectors) * 2352) != 0)
    qFatal("cannot cut %s", qPrintable(bin));
}

TCdImagesEnv::TCdImagesEnv(const QStringList &cues) {
  qputenv("KORVANE_CD_IMAGES", cues.join(':').toUtf8());
}

TCdImagesEnv::~TCdImagesEnv() { qunsetenv("KORVANE_CD_IMAGES"); }

int FirstImageDrive(int images) {
  int count = 0;
  while (CdAudio::DriveDescription(count))
    ++count;
  return count - images;
}

QString CrcText(quint32 crc) { return QString("%1").arg(crc, 8, 16, QChar('0')).toUpper(); }

quint32 Crc32(const QByteArray &bytes) {
  return quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(bytes.constData()),
                       uInt(bytes.size())));
}
