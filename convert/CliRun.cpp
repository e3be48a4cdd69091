// korvane-convert: the worker pool, the one writer of the terminal, the
// temporaries and their rename, and interrupts.
//
// Workers only convert and post what happened; the main thread alone writes
// to standard error, so lines never interleave and the progress line is
// redrawn in one place. An interrupt only sets a flag (all a signal handler
// may do): the workers see it at their next block, remove their temporaries
// and return, and the main thread then exits with 128 + the signal.
#include "convert/CliConvert.h"
#include "convert/CliReplayGain.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <dirent.h>
#include <memory>
#include <fcntl.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "library/LibraryTags.h"
#include "platform/audio/AudioLib.h"
#include "platform/base/NativePath.h"
#include "platform/base/Parallel.h"
#include "platform/base/SafeFile.h"
#include "platform/codec/BladeEnc.h"
#include "platform/codec/FileKind.h"

namespace CliConvert {
namespace {

std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void OnSignal(int sig) { caughtSignal.store(sig); }

bool Stopping() { return caughtSignal.load() != 0; }

void CatchInterrupts() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  // A second Ctrl-C ends the program at once, as users expect of a stuck one;
  // the hidden temporaries it leaves cannot be taken for finished files.
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP})
    sigaction(sig, &sa, nullptr);
  // A reader that went away (a pipe into head) must not end the batch half
  // done: the terminal's writes fail quietly and the files are still made.
  signal(SIGPIPE, SIG_IGN);
}

QString Clock(double seconds) {
  const qint64 s = qint64(std::max(0.0, seconds));
  return s >= 3600 ? QString::asprintf("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60)
                   : QString::asprintf("%02lld:%02lld", s / 60, s % 60);
}

double AudioSeconds(qint64 pcmBytes) { return double(pcmBytes) / double(AudioLib::BytesPerSecond); }

// What the workers tell the main thread, and the figures of the progress line.
class TBoard {
public:
  std::atomic<qint64> doneBytes{0};
  qint64 totalBytes = 0;
  int total = 0;
  std::atomic<int> converted{0}, failed{0}, skipped{0}, redone{0};

  void Post(const QString &line, bool error) {
    std::lock_guard<std::mutex> g(m_);
    lines_.push_back({line, error});
    cv_.notify_one();
  }
  void WorkerEnded() {
    std::lock_guard<std::mutex> g(m_);
    --running_;
    cv_.notify_one();
  }
  void Started(int workers) { running_ = workers; }
  // Waits up to ms for news; false once every worker has ended and every line is taken.
  bool Wait(int ms, std::deque<std::pair<QString, bool>> *lines) {
    std::unique_lock<std::mutex> g(m_);
    cv_.wait_for(g, std::chrono::milliseconds(ms), [&] { return !lines_.empty() || !running_; });
    lines->swap(lines_);
    return running_ || !lines->empty();
  }

private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::pair<QString, bool>> lines_;
  int running_ = 0;
};

// The only writer of standard error.
class TTerminal {
public:
  explicit TTerminal(bool quiet) : quiet_(quiet), tty_(isatty(STDERR_FILENO)) {}
  void Say(const QString &line, bool error) {
    if (quiet_ && !error)
      return;
    Clear();
    // Names as their bytes: the terminal shows what the shell showed.
    std::fprintf(stderr, "%s\n", NativePath(line).constData());
    Redraw();
  }
  void Progress(const QString &line) {
    if (quiet_ || !tty_)
      return;
    progress_ = line;
    Redraw();
  }
  void EndProgress() {
    Clear();
    progress_.clear();
  }

private:
  void Clear() {
    if (!progress_.isEmpty())
      std::fputs("\r\033[K", stderr);
  }
  void Redraw() {
    // A line wider than the terminal would wrap, and \r redraw only its last row.
    winsize ws{};
    const int width = ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col ? ws.ws_col : 80;
    if (!progress_.isEmpty())
      std::fprintf(stderr, "\r%s\033[K", progress_.left(width - 1).toLocal8Bit().constData());
    std::fflush(stderr);
  }
  bool quiet_, tty_;
  QString progress_;
};

// Runs work(i) for i in [0, n) on `threads` threads, the main thread meanwhile
// taking the workers' lines and drawing the progress line.
template <class F>
void RunPool(int n, int threads, TBoard &board, TTerminal &term, F work,
             const std::function<QString()> &progressLine) {
  threads = std::max(1, std::min(threads, n));
  std::atomic<int> next{0};
  board.Started(threads);
  std::vector<TBackground<void>> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&]() noexcept {
      for (int i; !Stopping() && (i = next++) < n;)
        work(i);
      board.WorkerEnded();
    });
  std::deque<std::pair<QString, bool>> lines;
  while (board.Wait(200, &lines)) {
    for (const auto &[line, error] : lines)
      term.Say(line, error);
    lines.clear();
    if (progressLine)
      term.Progress(progressLine());
  }
  for (TBackground<void> &t : pool)
    t.Get();
}

constexpr int StaleTempSeconds = 24 * 3600;

// The output's folder and its parents, where -o or -r name one that is missing.
bool MakeFolder(const QString &folder, QString *why) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(NativePath(folder).toStdString()), ec);
  if (!ec)
    return true;
  *why = QString("cannot create the folder %1: %2").arg(folder, QString::fromStdString(ec.message()));
  return false;
}

// A new, empty file beside dest that no finished file could be taken for.
bool CreateTemp(TSafeFile &temp, const QString &dest, QString *why) {
  if (temp.Create(dest, why))
    return true;
  const QString notAFile = NotAFileReason(dest);
  *why = notAFile.isEmpty() ? QString("cannot write into %1: %2").arg(FolderOf(dest), *why)
                            : QString("cannot write %1: it %2").arg(dest, notAFile);
  return false;
}

// The temporaries killed runs left in folder: those no writer holds locked,
// and where locks do not hold (some network file systems), those untouched
// for a day, as a run still going writes to its own with every block.
void RemoveStaleTemps(const QString &folder) {
  const QByteArray dirPath = NativePath(folder);
  const std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(dirPath.constData()), &closedir);
  const time_t now = time(nullptr);
  while (const dirent *e = dir ? readdir(dir.get()) : nullptr) {
    const QByteArray name(e->d_name);
    if (!name.startsWith('.') || !name.endsWith(SafeFileTempSuffix) || name == SafeFileTempSuffix)
      continue;
    const QByteArray path = dirPath + "/" + name;
    struct stat st {};
    if (lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
        (TempAbandoned(path) || now - st.st_mtime > StaleTempSeconds))
      unlink(path.constData());
  }
}

// The complete temporary takes the output's name, only once its bytes are on
// disk: a crash after the rename must not leave an empty "finished" file. A
// file another run made meanwhile stays, unless forced.
bool Publish(TSafeFile &temp, const QString &dest, bool force, bool *existed, QString *why) {
  if (temp.Commit({.sync = true, .keepExisting = !force}, why, existed))
    return true;
  *why = QString("cannot write %1: %2").arg(dest, *why);
  return false;
}

QString FailLine(const TPlanned &p, const QString &why) {
  return QString("korvane-convert: %1: %2").arg(p.Source, why);
}
QString SkipLine(const TPlanned &p) {
  return QString("%1: skipped, %2 exists (--force overwrites)").arg(p.Source, p.Dest);
}
bool Pending(const TPlanned &p) { return p.Error.isEmpty() && !p.Skip; }

// Whether the file at an output's name begins as an output of its format
// does: only such a file is taken for one of ours left unfinished, never a
// file of the user's that happens to bear the name.
bool OfOutputsKind(const TPlanned &p) {
  QFile f;
  if (!OpenNative(f, p.Dest, QIODevice::ReadOnly))
    return false;
  const QByteArray head = f.read(12);
  switch (p.To) {
  case TOutputFormat::Wav:
    return FileKind::IsWavHeader(head);
  case TOutputFormat::Flac:
    return head.startsWith("fLaC");
  case TOutputFormat::Mp3:
    return head.startsWith("ID3") || (head.size() > 1 && uchar(head[0]) == 0xFF && (uchar(head[1]) & 0xE0) == 0xE0);
  case TOutputFormat::Opus:
    return head.startsWith("OggS");
  case TOutputFormat::M4a:
    return head.mid(4, 4) == "ftyp";
  }
  return false;
}

// One file: converted into a temporary that takes the output's name only when
// complete, and is removed on every other way out.
void ConvertOne(TPlanned &p, const TOptions &opt, TBoard &board) {
  QString why, notice;
  TSafeFile temp;
  bool ok = MakeFolder(FolderOf(p.Dest), &why) && CreateTemp(temp, p.Dest, &why) &&
            ConvertFile(p, opt.Out, temp.TempPath(), [&](qint64 bytes) {
    board.doneBytes += bytes;
    return !Stopping();
  }, &why, &notice);
  bool existed = false;
  ok = ok && !Stopping() && Publish(temp, p.Dest, opt.Force || p.Redo, &existed, &why);
  temp.Discard(); // what did not take the name
  if (ok) {
    p.Made = true;
    ++board.converted;
    if (p.Redo)
      ++board.redone;
    board.Post(QString("%1 -> %2").arg(p.Source, p.Dest) + (notice.isEmpty() ? QString() : " (" + notice + ")"),
               false);
  } else if (existed) { // made by someone else while this one was converted
    ++board.skipped;
    board.Post(SkipLine(p), false);
  } else if (!Stopping()) { // an interrupted file is no failure of its own
    ++board.failed;
    board.Post(FailLine(p, why), true);
  }
}

// One run of the command, step by step: triage, measure, convert, summarise.
class TRun {
public:
  explicit TRun(const TOptions &opt) : opt_(opt), term_(opt.Quiet) {}
  int Go() {
    Triage();
    Measure();
    Convert();
    TagOutputs();
    return Summarise();
  }

private:
  void Triage();
  void Measure();
  void Convert();
  void TagOutputs();
  int Summarise();
  double Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  QString ProgressLine() const;

  const TOptions &opt_;
  TTerminal term_;
  TBoard board_;
  std::vector<TPlanned> plan_;
  std::vector<TPlanned *> todo_; // after triage: to be measured
  std::vector<TPlanned *> existing_; // after triage: outputs there already, to be checked
  std::vector<TPlanned *> run_;  // after measuring: to be converted, longest first
  std::chrono::steady_clock::time_point start_;
};

// The plan's files that can be converted; the skipped and the failed are said
// at once, MP3 outputs failing together when no encoder loads.
void TRun::Triage() {
  plan_ = Plan(opt_);
  auto encodes = [](const TPlanned &p) { return Pending(p) && p.To == TOutputFormat::Mp3; };
  // A skipped output may turn out short and be made again: it needs the encoder too.
  auto mayEncode = [](const TPlanned &p) { return p.Error.isEmpty() && p.To == TOutputFormat::Mp3; };
  if (std::any_of(plan_.begin(), plan_.end(), mayEncode) && !BladeEnc::Loaded() &&
      !BladeEnc::Load()) {
    for (TPlanned &p : plan_)
      if (encodes(p))
        p.Error = QString("no MP3 encoder: %1 could not be loaded")
                      .arg(BladeEnc::DefaultLibraryName());
  }
  for (TPlanned &p : plan_) {
    if (Pending(p)) {
      todo_.push_back(&p);
    } else if (p.Skip) {
      existing_.push_back(&p);
    } else {
      ++board_.failed;
      term_.Say(FailLine(p, p.Error), true);
    }
  }
}

// The lengths and tags first, so the progress line knows the whole run's
// audio time; a source that cannot be read fails here.
void TRun::Measure() {
  // The library's records name the outputs first, as in the window.
  TListStore library;
  if ((!todo_.empty() || !existing_.empty()) && !opt_.LibraryFile.isEmpty()) {
    library.SetFileName(opt_.LibraryFile);
    try {
      library.Reload();
    } catch (const std::exception &) {
      library.Clear(); // an unreadable library names nothing; the sources' own tags still do
    }
  }
  // An existing output is taken for done only when it decodes to its
  // source's length within an MP3 frame (at MP3's lowest rate, in the bytes
  // 44.1 kHz takes); one cut short or damaged is made again.
  constexpr qint64 kFrameSlack = (1152 * 44100 / 32000 + 1) * 4;
  std::vector<qint64> outputLength(existing_.size(), 0);
  RunPool(int(existing_.size()), opt_.Jobs, board_, term_, [&](int k) {
    TPlanned &p = *existing_[size_t(k)];
    QString ignored;
    p.Length = SourceLength(p.Source, &ignored);
    outputLength[size_t(k)] = SourceLength(p.Dest, &ignored);
  }, nullptr);
  for (size_t k = 0; k < existing_.size(); ++k) {
    TPlanned &p = *existing_[k];
    const bool whole = outputLength[k] >= 0 && qAbs(outputLength[k] - p.Length) <= kFrameSlack;
    if (p.Length < 0 || whole || !OfOutputsKind(p)) {
      ++board_.skipped;
      term_.Say(SkipLine(p), false);
      continue;
    }
    p.Skip = false;
    p.Redo = true;
    term_.Say(QString("%1: %2 is incomplete (%3 of %4), made again")
                  .arg(p.Source, p.Dest, Clock(AudioSeconds(qMax<qint64>(0, outputLength[k]))),
                       Clock(AudioSeconds(p.Length))),
              false);
    todo_.push_back(&p);
  }
  RunPool(int(todo_.size()), opt_.Jobs, board_, term_, [&](int k) {
    TPlanned &p = *todo_[size_t(k)];
    p.Length = SourceLength(p.Source, &p.Error);
    if (p.Length >= 0)
      p.Tags = OutputTags(p.Source, false, &library);
  }, nullptr);
  for (TPlanned *p : todo_) {
    if (p->Length >= 0) {
      run_.push_back(p);
      board_.totalBytes += p->Length;
    } else {
      ++board_.failed;
      term_.Say(FailLine(*p, p->Error), true);
    }
  }
  board_.total = int(run_.size());
  // Longest first, so no long file starts last while the other workers idle.
  std::stable_sort(run_.begin(), run_.end(),
                   [](const TPlanned *a, const TPlanned *b) { return a->Length > b->Length; });
}

void TRun::Convert() {
  QSet<QString> folders;
  for (const TPlanned *p : run_)
    folders.insert(FolderOf(p->Dest));
  for (const QString &folder : folders)
    RemoveStaleTemps(folder);
  start_ = std::chrono::steady_clock::now();
  RunPool(int(run_.size()), opt_.Jobs, board_, term_,
          [&](int k) { ConvertOne(*run_[size_t(k)], opt_, board_); },
          [this] { return ProgressLine(); });
  term_.EndProgress();
}

QString TRun::ProgressLine() const {
  const double done = AudioSeconds(board_.doneBytes), total = AudioSeconds(board_.totalBytes);
  const double elapsed = Elapsed();
  const double speed = elapsed > 0 ? done / elapsed : 0;
  return QString("files %1/%2  audio %3/%4  %5x real time  %6 left")
      .arg(board_.converted + 0)
      .arg(board_.total)
      .arg(Clock(done), Clock(total))
      .arg(speed, 0, 'f', 1)
      .arg(speed > 0 ? Clock((total - done) / speed) : QString("--:--"));
}

// With --replaygain, the outputs made are measured and tagged, as the
// command tags songs in place; a file that cannot be tagged fails.
void TRun::TagOutputs() {
  if (!opt_.ReplayGain || Stopping())
    return;
  QStringList made;
  for (const TPlanned &p : plan_)
    if (p.Made)
      made << p.Dest;
  board_.failed += CliReplayGain::TagFiles(made, opt_.Quiet);
}

// The last line, and the exit status.
int TRun::Summarise() {
  if (Stopping()) {
    term_.Say(QString("korvane-convert: interrupted; %1 of %2 files converted, no partial file left")
                  .arg(board_.converted + 0)
                  .arg(board_.total),
              true);
    return 128 + caughtSignal.load();
  }
  const double elapsed = Elapsed();
  // A speed only where something was converted: skips and failures have none.
  const QString speed = board_.converted && elapsed > 0
                            ? QString(" (%1x real time)")
                                  .arg(AudioSeconds(board_.doneBytes) / elapsed, 0, 'f', 1)
                            : QString();
  const QString redone = board_.redone ? QString(" (%1 of them redone)").arg(board_.redone + 0) : QString();
  term_.Say(QString("%1 converted%6, %2 skipped, %3 failed in %4%5")
                .arg(board_.converted + 0)
                .arg(board_.skipped + 0)
                .arg(board_.failed + 0)
                .arg(Clock(elapsed), speed, redone),
            false);
  return board_.failed ? ExitSomeFailed : ExitOk;
}

} // namespace

int Run(const TOptions &opt) {
  caughtSignal = 0;
  CatchInterrupts();
  return TRun(opt).Go();
}

} // namespace CliConvert
