// Playback of one song and its position display, the output's reports of a
// song's end, and the next song that follows without a gap.
#include <QLabel>
#include <QSlider>
#include <QWidget>
#include <climits>

#include "audio/Sndtools.h"

using namespace AudioLib;

QString TTools::TimeText(double seconds) {
  const qint64 minutes = qint64(seconds / 60);
  const qint64 rest = qint64(seconds - double(minutes) * 60);
  auto two = [](qint64 v) { return QString::number(v).rightJustified(2, '0'); };
  return two(minutes) + ":" + two(rest);
}

void TTools::ReportStartFailure(int code) {
  const QString name = ShortErrorName(code);
  if (!name.isEmpty())
    ReportError(name);
}

void TTools::InitPlayback() {
  nextTimer_.setSingleShot(true);
  connect(&nextTimer_, &QTimer::timeout, this, &TTools::OpenNextSong);
  // The output's thread reports; the interface thread acts.
  AudioLib::SetEventHandler([this](Event event, Handle from, Handle to) {
    QMetaObject::invokeMethod(
        this, [this, event, from, to] { OnAudioEvent(event, from, to); }, Qt::QueuedConnection);
  });
}

TTools::TStartResult TTools::StartFile(const QString &fileName, const QString &caption) {
  FreeNextSong();
  if (PlayStream) {
    StreamFree(PlayStream);
    PlayStream = 0;
  }
  PlayStream = StreamCreateFile(fileName, FlagPlayback);
  const int openCode = PlayStream ? int(ErrOk) : LastError(); // why the file did not open
  if (PlayStream)
    ApplyReplayGain(PlayStream, fileName);
  // Steps before the first tick count from here, not from the last song.
  PlayPosition = 0;
  SelectDevice(OutputDevice);
  PlayLength = qMax<qint64>(0, ChannelLengthBytes(PlayStream));
  if (!ChannelPlay(PlayStream, false)) {
    const int code = PlayStream ? LastError() : openCode;
    // The song shown before was freed above: show the idle display, not its remains.
    UpdatePosition();
    emit Stopped();
    return StartResultOf(fileName, code);
  }
  ShowSong(caption);
  emit SongStarted(fileName, caption);
  PrepareNextSong();
  return {};
}

void TTools::ShowSong(const QString &caption) {
  barShift_ = 0;
  while ((PlayLength >> barShift_) > INT_MAX)
    ++barShift_;
  if (!Display.Window)
    return;
  // Position first: lowering the maximum under the old position would move the
  // bar and be taken for a seek to the new song's end; nor is the move to 0 one.
  MoveBar(0);
  Display.Bar->setMaximum(BytesToBar(PlayLength));
  UpdateDisplayTimers();
  Display.Position->setText("00:00");
  Display.Length->setText(TimeText(ChannelBytesToSeconds(PlayStream, PlayLength)));
  Display.File->setText(caption);
}

void TTools::MoveBar(int value) {
  *Display.SeekOnChange = false;
  Display.Bar->setValue(value);
}

void TTools::ShowHalted() {
  if (!Display.Window)
    return;
  Display.PlayTimer->stop();
  ResetMeters();
}

void TTools::Play() {
  if (!PlayStream)
    return;
  if (ChannelPlay(PlayStream, false)) {
    UpdateDisplayTimers();
    emit Resumed();
    PrepareNextSong();
  } else {
    ReportStartFailure(LastError());
  }
}

void TTools::Pause() {
  if (!PlayStream)
    return;
  FreeNextSong();
  ChannelPause(PlayStream);
  ShowHalted();
  emit Paused();
}

void TTools::Stop() {
  if (!PlayStream)
    return;
  FreeNextSong();
  ChannelStop(PlayStream);
  ChannelSetPosition(PlayStream, 0);
  PlayPosition = 0; // a stopped stream is not read by the tick
  ShowHalted();
  UpdatePosition();
  emit Stopped();
}

// From the position of the last tick; a target outside the song is refused
// by the library and changes nothing.
void TTools::StepBack() { SeekTo(PlayPosition - PlayLength / 20); }

void TTools::StepForward() { SeekTo(PlayPosition + PlayLength / 20); }

void TTools::SeekTo(qint64 bytePos) {
  if (ChannelState(PlayStream) != StatePlaying)
    return;
  const bool moved = ChannelSetPosition(PlayStream, bytePos);
  UpdatePosition();
  if (!moved)
    return;
  emit PositionJumped();
  PrepareNextSong(); // the end moved nearer or further
}

void TTools::SetVolume(int volume) { AudioLib::SetVolume(volume); }

int TTools::GetVolume() { return AudioLib::GetVolume(); }

bool TTools::IsPlaying() { return PlayStream && ChannelState(PlayStream) == StatePlaying; }

void TTools::UpdatePosition() {
  const int state = ChannelState(PlayStream);
  if (state == StatePlaying || state == StatePaused) {
    PlayPosition = ChannelPositionBytes(PlayStream);
    if (Display.Window) {
      Display.Position->setText(TimeText(ChannelBytesToSeconds(PlayStream, PlayPosition)));
      MoveBar(BytesToBar(PlayPosition));
    }
    return;
  }
  nextTimer_.stop();
  ShowHalted();
  if (!Display.Window)
    return;
  Display.Position->setText("");
  Display.Length->setText("");
  Display.File->setText("");
  MoveBar(0);
}

void TTools::UpdateDisplayTimers() {
  if (!Display.Window)
    return;
  const bool run = IsPlaying() && Display.Window->isVisible() && !Display.Window->isMinimized() &&
                   !(Display.Covered && *Display.Covered);
  for (QTimer *t : {Display.PlayTimer, Display.VisTimer})
    if (t->isActive() != run)
      run ? t->start() : t->stop();
}

void TTools::OnAudioEvent(int event, Handle from, Handle to) {
  // A report about a stream already replaced or freed is stale.
  if (!from || from != PlayStream)
    return;
  if (event == EventJoined && to && to == nextStream_) {
    StreamFree(from);
    PlayStream = nextStream_;
    nextStream_ = 0;
    PlayPosition = 0;
    PlayLength = qMax<qint64>(0, ChannelLengthBytes(PlayStream));
    const QString file = nextFile_, caption = nextCaption_;
    ShowSong(caption);
    emit SongJoined(file, caption);
    PrepareNextSong();
    return;
  }
  FreeNextSong();
  UpdatePosition(); // the stream stopped: the display goes idle
  emit SongEnded();
}

void TTools::PrepareNextSong() {
  if (nextStream_ || !NextSong || ChannelState(PlayStream) != StatePlaying) {
    nextTimer_.stop();
    return;
  }
  const qint64 leftBytes = PlayLength - qMax<qint64>(0, ChannelPositionBytes(PlayStream));
  const qint64 leftMs = leftBytes * 1000 / BytesPerSecond;
  nextTimer_.start(int(qBound<qint64>(0, leftMs - NextSongLeadMs, qint64(INT_MAX))));
}

void TTools::OpenNextSong() {
  QString file, caption;
  if (nextStream_ || !NextSong || ChannelState(PlayStream) != StatePlaying ||
      !NextSong(&file, &caption))
    return;
  // One that cannot be opened is left to the queue at the end, as any other.
  const Handle next = StreamCreateFile(file, FlagPlayback);
  if (!next)
    return;
  ApplyReplayGain(next, file);
  if (!ChannelSetNext(PlayStream, next)) {
    StreamFree(next);
    return;
  }
  nextStream_ = next;
  nextFile_ = file;
  nextCaption_ = caption;
}

void TTools::FreeNextSong() {
  nextTimer_.stop();
  if (!nextStream_)
    return;
  ChannelSetNext(PlayStream, 0);
  StreamFree(nextStream_);
  nextStream_ = 0;
}

void TTools::DropNextSong() {
  FreeNextSong();
  PrepareNextSong();
}
