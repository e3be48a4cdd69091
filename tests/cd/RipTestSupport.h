#pragma once
// What the verified-rip tests share: a small HTTP server on the loopback
// address, the database's response blocks built byte by byte, and the rip's
// checksums computed plainly from their definitions, sample by sample, as the
// reference the code is checked against.
#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTcpServer>
#include <array>
#include <functional>
#include <ostream>
#include <vector>

class QTcpSocket;

// Failures show texts as text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// Answers GET requests by path: a status and a body, or nothing at all.
class TLoopbackServer {
public:
  struct Answer {
    int status = 200;
    QByteArray body;
    bool silent = false; // accept, read, never answer
  };
  QMap<QString, Answer> answers; // by path below Base(), "/9/1/4/dBAR-....bin"
  // Where set, answers every request instead, by its path and query below Base().
  std::function<Answer(const QString &pathAndQuery)> route;
  QStringList asked;
  QList<QByteArray> headers; // each request's head, as it came
  std::function<void()> onAsked; // after each request is read

  TLoopbackServer();
  QString Base() const; // "http://127.0.0.1:<port>/ar"

private:
  void Serve(QTcpSocket *s);
  QTcpServer server_;
  QByteArray request_;
};

// One block of a response: the track count and IDs as given, then per track
// its confidence, checksum and CRC450.
struct TBlockSpec {
  int tracks;
  quint32 id1, id2, cddb;
  std::vector<std::array<quint32, 3>> entries;
};
QByteArray Block(const TBlockSpec &b);

// CRC32 of the words from..to (exclusive), each as its four little-endian bytes.
quint32 PlainCrc32(const std::vector<quint32> &words, size_t from, size_t to);

struct TPlainSums {
  quint32 v1 = 0, v2 = 0, crc450 = 0, crc32 = 0;
};
// A track's figures; first and last: the disc's first and last audio track.
TPlainSums PlainSums(const std::vector<quint32> &track, bool first, bool last);

// A disc's worth of random sample words, the same for the same seed.
std::vector<quint32> DiscWords(qint64 frames, unsigned seed);
// Words from..to (exclusive) as interleaved 16-bit samples.
std::vector<int16_t> AsSamples(const std::vector<quint32> &words, size_t from, size_t to);

// Sets an environment variable while it lives; the old value (or none) after.
class TScopedEnv {
public:
  TScopedEnv(const char *name, const QByteArray &value);
  ~TScopedEnv();

private:
  const char *name_;
  QByteArray old_;
  bool had_;
};
