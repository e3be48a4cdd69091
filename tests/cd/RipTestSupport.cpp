#include "RipTestSupport.h"

#include <QTcpSocket>
#include <random>

TLoopbackServer::TLoopbackServer() {
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, [this] {
    while (QTcpSocket *s = server_.nextPendingConnection())
      QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Serve(s); });
  });
}

QString TLoopbackServer::Base() const {
  return QString("http://127.0.0.1:%1/ar").arg(server_.serverPort());
}

void TLoopbackServer::Serve(QTcpSocket *s) {
  request_ += s->readAll();
  if (!request_.contains("\r\n\r\n"))
    return;
  const QString path = QString::fromLatin1(request_.split(' ').value(1)).mid(3); // less "/ar"
  headers << request_.left(request_.indexOf("\r\n\r\n"));
  request_.clear();
  asked << path;
  if (onAsked)
    onAsked();
  const Answer a = route ? route(path) : answers.value(path, Answer{404, "not here"});
  if (a.silent)
    return;
  s->write("HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Length: " +
           QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
  s->disconnectFromHost();
}

QByteArray Block(const TBlockSpec &b) {
  QByteArray out;
  auto le = [&out](quint32 v) {
    for (int i = 0; i < 4; ++i)
      out.append(char(v >> (8 * i) & 0xFF));
  };
  out.append(char(b.tracks));
  le(b.id1), le(b.id2), le(b.cddb);
  for (const auto &e : b.entries) {
    out.append(char(e[0]));
    le(e[1]), le(e[2]);
  }
  return out;
}

quint32 PlainCrc32(const std::vector<quint32> &words, size_t from, size_t to) {
  static const std::vector<quint32> table = [] {
    std::vector<quint32> t(256);
    for (quint32 n = 0; n < 256; ++n) {
      quint32 c = n;
      for (int k = 0; k < 8; ++k)
        c = c & 1 ? (c >> 1) ^ 0xEDB88320 : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  quint32 crc = 0xFFFFFFFF;
  for (size_t i = from; i < to; ++i)
    for (int b = 0; b < 4; ++b)
      crc = table[(crc ^ (words[i] >> (8 * b))) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

TPlainSums PlainSums(const std::vector<quint32> &track, bool first, bool last) {
  TPlainSums s;
  const size_t n = track.size();
  for (size_t i = 0; i < n; ++i) {
    const bool skipped = (first && i < 5 * 588 - 1) || (last && i + 5 * 588 >= n);
    if (!skipped) {
      const unsigned __int128 product = (unsigned __int128)track[i] * (i + 1);
      s.v1 += quint32(product);
      s.v2 += quint32(product) + quint32(product >> 32);
    }
    if (i >= 450 * 588 && i < 451 * 588)
      s.crc450 += track[i] * quint32(i - 450 * 588 + 1);
  }
  s.crc32 = PlainCrc32(track, 0, n);
  return s;
}


std::vector<quint32> DiscWords(qint64 frames, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<quint32> w(static_cast<size_t>(frames));
  for (quint32 &x : w)
    x = quint32(rng());
  return w;
}

std::vector<int16_t> AsSamples(const std::vector<quint32> &words, size_t from, size_t to) {
  std::vector<int16_t> s;
  for (size_t i = from; i < to; ++i) {
    s.push_back(int16_t(words[i] & 0xFFFF));
    s.push_back(int16_t(words[i] >> 16));
  }
  return s;
}

TScopedEnv::TScopedEnv(const char *name, const QByteArray &value)
    : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
  qputenv(name, value);
}

TScopedEnv::~TScopedEnv() {
  if (had_)
    qputenv(name_, old_);
  else
    qunsetenv(name_);
}
