#include "app/Mpris.h"

#include <QStandardPaths>
#include <cmath>

#include "app/Main.h"
#include "audio/Sndtools.h"
#include "library/LibraryTags.h"
#include "library/Playlist.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/tags/CoverArt.h"

using namespace AudioLib;

namespace {
qint64 BytesToUs(qint64 bytes) { return bytes * 1000000 / BytesPerSecond; }
qint64 UsToBytes(qint64 us) { return us * BytesPerSecond / 1000000; }

int QueueCount() { return frmMain->QueList->topLevelItemCount(); }

// Where embedded covers are written for the desktop to show.
QString CoverCache() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/korvane/covers";
}
} // namespace

TMprisBridge::TMprisBridge(const QDBusConnection &bus, QObject *parent)
    : QObject(parent),
      service_(*this, {"korvane", "Korvane", Mp3MimeTypes + WavMimeTypes + FlacMimeTypes + GeneralMimeTypes}) {
  if (!service_.Register(bus))
    return;
  connect(Tools, &TTools::SongStarted, this, &TMprisBridge::SongStarted);
  connect(Tools, &TTools::SongJoined, this, &TMprisBridge::SongStarted);
  // Every change the bus can see is reported by the engine or the window.
  for (auto report : {&TTools::Paused, &TTools::Resumed, &TTools::Stopped, &TTools::SongEnded})
    connect(Tools, report, &service_, &TMprisService::Refresh);
  connect(Tools, &TTools::PositionJumped, &service_, &TMprisService::EmitSeeked);
  connect(frmMain->TrackVolume, &QSlider::valueChanged, &service_, &TMprisService::Refresh);
  QAbstractItemModel *queue = frmMain->QueList->model();
  for (auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(queue, change, &service_, &TMprisService::Refresh);
  connect(queue, &QAbstractItemModel::modelReset, &service_, &TMprisService::Refresh);
  connect(frmMain, &TfrmMain::QueueModesChanged, &service_, &TMprisService::Refresh);
}

void TMprisBridge::SongStarted(const QString &fileName, const QString &caption) {
  trackStream_ = Tools->PlayStream;
  // The queue moves its cursor to an entry before it plays it; a song from
  // the tree is no queue entry unless it happens to be the cursor's.
  const int entry = frmMain->QueueCursor();
  const QString id = entry >= 0 && frmMain->QueList->topLevelItem(entry)->text(1) == fileName
                         ? QString("/org/korvane/queue/%1").arg(entry)
                         : QString("/org/korvane/track/%1").arg(++starts_);
  track_ = {id, caption, fileName, BytesToUs(Tools->PlayLength)};
  // The library's record first, then the file's own tags, field by field.
  TTags record;
  if (ListMgr) {
    ListMgr->FinishOpen();
    record = TLibraryTags(ListMgr->ListIni).TagsOf(fileName);
  }
  const TTags own = TFileTags().TagsOf(fileName);
  auto either = [](const QString &first, const QString &second) {
    return first.isEmpty() ? second : first;
  };
  track_.artist = either(record.Artist, own.Artist);
  track_.album = either(record.Album, own.Album);
  track_.albumArtist = either(record.Get(SongTags::TField::AlbumArtist), own.Get(SongTags::TField::AlbumArtist));
  track_.trackNumber = record.Track > 0 ? record.Track : own.Track;
  track_.artFile = CoverArt::CoverFile(fileName, CoverCache());
  service_.Refresh();
}

TMprisPlayer::Status TMprisBridge::PlaybackStatus() {
  switch (ChannelState(Tools->PlayStream)) {
  case StatePlaying:
    return Playing;
  case StatePaused:
    return Paused;
  default:
    return Stopped;
  }
}

TMprisPlayer::TTrack TMprisBridge::Track() {
  return Tools->PlayStream && Tools->PlayStream == trackStream_ ? track_ : TTrack{};
}

qint64 TMprisBridge::PositionUs() {
  // Stopped and ended songs show no position, as the display does.
  if (PlaybackStatus() == Stopped)
    return 0;
  return BytesToUs(qMax<qint64>(0, ChannelPositionBytes(Tools->PlayStream)));
}

double TMprisBridge::Volume() { return Tools->GetVolume() / 100.0; }

// Through the bar, whose change sets the engine's volume. Bounded before the
// rounding: an int holds no billions, and a NaN is no volume at all.
void TMprisBridge::SetVolume(double volume) {
  if (std::isnan(volume))
    return;
  frmMain->TrackVolume->setValue(100 - qRound(qBound(0.0, volume, 1.0) * 100));
}

bool TMprisBridge::CanGoNext() { return QueueCount() > 0; }

bool TMprisBridge::CanGoPrevious() { return QueueCount() > 0; }

// Play on an idle player still starts a waiting queue.
bool TMprisBridge::CanPlay() { return Tools->PlayStream || QueueCount() > 0; }

bool TMprisBridge::CanPause() { return CanPlay(); }

// The engine seeks only while a song plays.
bool TMprisBridge::CanSeek() { return !Track().id.isEmpty() && PlaybackStatus() == Playing; }

bool TMprisBridge::Shuffle() { return frmMain->PlayerSettings().Shuffle; }

void TMprisBridge::SetShuffle(bool on) { frmMain->SetShuffle(on); }

TMprisPlayer::Loop TMprisBridge::LoopStatus() {
  switch (frmMain->PlayerSettings().Repeat) {
  case TRepeat::One:
    return LoopTrack;
  case TRepeat::Off:
    return LoopNone;
  case TRepeat::All:
    break;
  }
  return LoopPlaylist;
}

void TMprisBridge::SetLoopStatus(Loop loop) {
  frmMain->SetRepeat(loop == LoopTrack ? TRepeat::One : loop == LoopNone ? TRepeat::Off : TRepeat::All);
}

void TMprisBridge::Raise() { frmMain->BringToFront(); }

void TMprisBridge::Quit() { frmMain->ActionExit->trigger(); }

void TMprisBridge::Play() { frmMain->ActionPlayExecute(); }

void TMprisBridge::Pause() { frmMain->ActionPauseExecute(); }

void TMprisBridge::Stop() { frmMain->ActionStopExecute(); }

void TMprisBridge::Next() { frmMain->PlayQueueStep(1); }

void TMprisBridge::Previous() { frmMain->PlayQueueStep(-1); }

void TMprisBridge::SeekTo(qint64 positionUs) { Tools->SeekTo(UsToBytes(positionUs)); }

QString TMprisBridge::WhyUnplayable(const QString &fileName) {
  const Handle probe = StreamCreateFile(fileName, FlagDecode);
  if (!probe)
    return "Not an MP3, WAV or FLAC file Korvane can play: " + fileName;
  StreamFree(probe);
  return QString();
}

void TMprisBridge::OpenFile(const QString &fileName) {
  frmMain->OpenHandedFile(fileName, true);
}
