// Playback of one song and its position display.
#include <QLabel>
#include <climits>

#include "app/Main.h"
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

void TTools::PlayFile(const QString &fileName, const QString &caption) {
  if (PlayStream) {
    StreamFree(PlayStream);
    PlayStream = 0;
  }
  PlayStream = StreamCreateFile(fileName, FlagPlayback);
  // Steps before the first tick count from here, not from the last song.
  PlayPosition = 0;
  SelectDevice(OutputDevice);
  PlayLength = qMax<qint64>(0, ChannelLengthBytes(PlayStream));
  if (!ChannelPlay(PlayStream, false)) {
    const int code = LastError();
    // The song shown before was freed above: show the idle display, not its remains.
    UpdatePosition();
    ReportStartFailure(code);
    return;
  }
  barShift_ = 0;
  while ((PlayLength >> barShift_) > INT_MAX)
    ++barShift_;
  // Position first: lowering the maximum under the old position would move the
  // bar and be taken for a seek to the new song's end.
  frmMain->TrackPlay->setValue(0);
  frmMain->TrackPlay->setMaximum(BytesToBar(PlayLength));
  frmMain->PlayTimer->start();
  frmMain->VisTimer->start();
  frmMain->LabPosition->setText("00:00");
  frmMain->LabLength->setText(TimeText(ChannelBytesToSeconds(PlayStream, PlayLength)));
  frmMain->LabFile->setText(caption);
  emit SongStarted(fileName, caption);
}

void TTools::Play() {
  if (!PlayStream)
    return;
  if (ChannelPlay(PlayStream, false)) {
    frmMain->PlayTimer->start();
    frmMain->VisTimer->start();
  } else {
    ReportStartFailure(LastError());
  }
}

void TTools::Pause() {
  if (!PlayStream)
    return;
  ChannelPause(PlayStream);
  frmMain->PlayTimer->stop();
  ResetMeters();
}

void TTools::Stop() {
  if (!PlayStream)
    return;
  ChannelStop(PlayStream);
  ChannelSetPosition(PlayStream, 0);
  PlayPosition = 0; // a stopped stream is not read by the tick
  frmMain->PlayTimer->stop();
  ResetMeters();
  UpdatePosition();
}

// From the position of the last tick; a target outside the song is refused
// by the library and changes nothing.
void TTools::StepBack() { SeekTo(PlayPosition - PlayLength / 20); }

void TTools::StepForward() { SeekTo(PlayPosition + PlayLength / 20); }

void TTools::SeekTo(qint64 bytePos) {
  if (ChannelState(PlayStream) != StatePlaying)
    return;
  ChannelSetPosition(PlayStream, bytePos);
  UpdatePosition();
}

void TTools::SetVolume(int volume) { AudioLib::SetVolume(volume); }

int TTools::GetVolume() { return AudioLib::GetVolume(); }

bool TTools::IsPlaying() { return PlayStream && ChannelState(PlayStream) == StatePlaying; }

void TTools::UpdatePosition() {
  const int state = ChannelState(PlayStream);
  if (state == StatePlaying || state == StatePaused) {
    PlayPosition = ChannelPositionBytes(PlayStream);
    frmMain->LabPosition->setText(TimeText(ChannelBytesToSeconds(PlayStream, PlayPosition)));
    // The engine's own move of the bar is not a seek.
    frmMain->SeekOnChange = false;
    frmMain->TrackPlay->setValue(BytesToBar(PlayPosition));
    return;
  }
  frmMain->PlayTimer->stop();
  ResetMeters();
  frmMain->LabPosition->setText("");
  frmMain->LabLength->setText("");
  frmMain->LabFile->setText("");
  frmMain->SeekOnChange = false;
  frmMain->TrackPlay->setValue(0);
}
