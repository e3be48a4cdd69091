// Playback on a real display: what a user pays while a song plays with the
// window shown, the program's CPU share and the X server's together, each
// program on a private Xvfb of its own, against a peer player on its null
// output in the same run. Shares are read from /proc over a stated window,
// after the start's own work has settled.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <unistd.h>

#include "BenchReport.h"
#include "XServer.h"

namespace {

constexpr int kSettleMs = 3000, kMeasureMs = 15000, kRounds = 2;

// CPU seconds a process has used so far, all of its threads, from /proc.
double ProcessCpuSeconds(qint64 pid) {
  QFile stat(QString("/proc/%1/stat").arg(pid));
  if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
    return -1;
  const QByteArray line = stat.readAll();
  // Fields after the name, which is in brackets and may hold blanks: state is
  // the first, user and system time the 12th and 13th.
  const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (f.size() < 13)
    return -1;
  return double(f[11].toLongLong() + f[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The program's and the X server's CPU shares (percent of one core) while
// `program` plays `song` with its window shown; -1 when it could not run.
struct TShares {
  double program = -1, server = -1;
  double Total() const { return program < 0 || server < 0 ? -1 : program + server; }
};

TShares MeasureOnX(const QString &program, const QStringList &args, const QString &home,
                   const QStringList &extraEnv) {
  TXServer x;
  if (x.Display().isEmpty())
    return {};
  QProcessEnvironment env = x.Env();
  QDir().mkpath(home + "/run");
  QFile::setPermissions(home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  env.insert("HOME", home);
  env.insert("XDG_RUNTIME_DIR", home + "/run");
  env.insert("XDG_CONFIG_HOME", home + "/.config");
  env.insert("SDL_AUDIODRIVER", "korvane-none");
  env.remove("DBUS_SESSION_BUS_ADDRESS"); // no media controls for either player
  for (const QString &kv : extraEnv)
    env.insert(kv.section('=', 0, 0), kv.section('=', 1));
  QProcess p;
  p.setProcessEnvironment(env);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  p.start(program, args);
  if (!p.waitForStarted(5000))
    return {};
  QThread::msleep(kSettleMs);
  const double p0 = ProcessCpuSeconds(p.processId()), x0 = ProcessCpuSeconds(x.ProcessId());
  const double t0 = BenchNow();
  QThread::msleep(kMeasureMs);
  const double p1 = ProcessCpuSeconds(p.processId()), x1 = ProcessCpuSeconds(x.ProcessId());
  const double wall = BenchNow() - t0;
  TShares s;
  if (p.state() == QProcess::Running && p0 >= 0 && p1 >= 0 && x0 >= 0 && x1 >= 0) {
    s.program = 100.0 * (p1 - p0) / wall;
    s.server = 100.0 * (x1 - x0) / wall;
  }
  p.terminate();
  if (!p.waitForFinished(3000))
    p.kill();
  p.waitForFinished(3000);
  return s;
}

// The lower of two measurements: the load of the rest of the machine only adds.
TShares Best(const TShares &a, const TShares &b) {
  if (a.Total() < 0)
    return b;
  return b.Total() >= 0 && b.Total() < a.Total() ? b : a;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (QStandardPaths::findExecutable("Xvfb").isEmpty()) {
    std::fprintf(stderr, "bench_display: needs Xvfb\n");
    return 0;
  }
  const QString peer = QStandardPaths::findExecutable("qmmp");
  QTemporaryDir dir;
  const std::string wav = dir.path().toStdString() + "/minute.wav",
                    mp3 = dir.path().toStdString() + "/minute.mp3";
  if (!BenchMusic(wav, 60) || !BenchMp3(wav, mp3, 256)) {
    std::fprintf(stderr, "bench_display: needs sox and lame to make its files\n");
    return 1;
  }
  const QString song = QString::fromStdString(mp3);

  TShares ours, ref;
  for (int round = 0; round < kRounds; ++round) {
    // A program folder of its own, as an installed copy has.
    const QString home = dir.path() + QString("/korvane%1").arg(round);
    QProcess::execute("cp", {"-a", QStringLiteral(KORVANE_PROGRAM_DIR), home + "-program"});
    ours = Best(ours, MeasureOnX(home + "-program/korvane", {song}, home, {}));
    if (!peer.isEmpty()) {
      const QString peerHome = dir.path() + QString("/peer%1").arg(round);
      QDir().mkpath(peerHome + "/.qmmp");
      QFile rc(peerHome + "/.qmmp/qmmprc");
      if (rc.open(QIODevice::WriteOnly))
        rc.write("[Output]\ncurrent_plugin=null\n");
      rc.close();
      ref = Best(ref, MeasureOnX(peer, {song}, peerHome, {}));
    }
  }
  // Target: at most half of the peer's.
  BenchReport("play_cpu_x11_percent", ours.Total(), "%", "qmmp, null output", ref.Total());
  BenchReport("play_cpu_x11_program_percent", ours.program, "%", "qmmp itself", ref.program);
  BenchReport("play_cpu_x11_server_percent", ours.server, "%", "qmmp's X server", ref.server);
  return 0;
}
