// A stand-in for the program in the start-up race: it decides first or second
// exactly as the program does, and as the first instance prints every path
// handed to it, one a line, its own first.
#include <QCoreApplication>
#include <cstdio>

#include "platform/desktop/InstanceGuard.h"

namespace {
void Print(const QByteArray &line) {
  std::printf("%s\n", line.constData());
  std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv) {
  const QByteArray arg = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  TInstanceLock lock;
  if (TInstanceGuard::HandOverOrLock(lock, argc > 1, arg))
    return 0;
  QCoreApplication app(argc, argv);
  TInstanceGuard guard;
  guard.OnHandOver = [](quint32, const QByteArray &data) {
    Print(data);
    return 1;
  };
  if (!guard.Listen(std::move(lock)))
    return 2;
  Print(arg);
  return app.exec();
}
