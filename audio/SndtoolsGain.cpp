// Playback at an even level: each song's ReplayGain tags, as the player's
// settings ask, given to its stream before it plays.
#include "audio/Sndtools.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QEventLoop>
#include <atomic>
#include <thread>

#include "audio/LoudnessScan.h"
#include "audio/Progress.h"
#include "platform/ui/Prompts.h"
#include "platform/base/NativePath.h"
#include "platform/tags/ReplayGainTags.h"
#include "platform/tags/SongTags.h"
#include "settings/Regdata.h"
#include "settings/ReplayGainSettings.h"

using namespace AudioLib;

namespace {
QString AlbumOf(const QString &file) { return SongTags::ReadFile(NativePath(file)).Tags.Album; }
} // namespace

void TTools::ApplyReplayGain(Handle h, const QString &file) {
  const TReplayGainSettings s = Reg ? TReplayGainSettings::Load(*Reg) : TReplayGainSettings{};
  if (s.Mode == TReplayGainMode::Off) {
    ChannelSetGain(h, 1.0f);
    return;
  }
  const ReplayGain::TValues v = ReplayGain::Read(NativePath(file));
  // Part of its album: the song before it or the one the queue plays after it
  // is of the same album. Only Automatic asks, so only it reads the albums.
  bool inAlbum = false;
  if (s.Mode == TReplayGainMode::Automatic) {
    const QString album = AlbumOf(file);
    QString next, caption;
    inAlbum = !album.isEmpty() &&
              (album == lastAlbum_ ||
               (h == PlayStream && NextSong && NextSong(&next, &caption) && next != file &&
                AlbumOf(next) == album));
    lastAlbum_ = album;
  } else {
    lastAlbum_.clear(); // known again from the first song played in Automatic
  }
  ChannelSetGain(h, float(s.Linear(v.TrackGain, v.TrackPeak, v.AlbumGain, v.AlbumPeak, inAlbum)));
}

void TTools::ScanLoudness(const std::vector<QStringList> &albums) {
  qint64 songs = 0;
  for (const QStringList &a : albums)
    songs += a.size();
  BeginBatch("Scan Loudness", 0);
  QStringList failures;
  std::atomic<bool> cancel{false};
  for (size_t i = 0; i < albums.size() && !Cancelled; ++i) {
    Log(QString("Album %1 of %2: %3 songs").arg(i + 1).arg(albums.size()).arg(albums[i].size()));
    // Measured and tagged off the window's thread, which keeps taking Cancel.
    std::vector<LoudnessScan::TSong> result;
    std::atomic<bool> done{false};
    std::thread worker([&] {
      result = LoudnessScan::Measure(albums[i], true, &cancel);
      if (!cancel)
        LoudnessScan::WriteTags(result);
      done = true;
    });
    while (!done) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      cancel = Cancelled;
    }
    worker.join();
    for (const LoudnessScan::TSong &s : result) {
      if (!s.Error.isEmpty() && !Cancelled) {
        failures << QString("%1: %2").arg(s.Path, s.Error);
        Log(" Failed: " + failures.last());
      } else if (s.Error.isEmpty()) {
        Log(QString(" %1: %2").arg(s.Path, ReplayGain::GainText(s.Values.TrackGain)));
      }
    }
  }
  Log(Cancelled ? QString("Cancelled") : QString("%1 songs measured").arg(songs));
  const bool cancelled = Cancelled;
  EndBatch();
  if (!failures.isEmpty() && !cancelled)
    Prompts().MessageBox(Display.Window,
                         "These songs could not be measured or tagged:\n" + failures.join("\n"),
                         "Scan Loudness", TPrompts::IconWarning);
}

void TTools::TagRipLoudness(const QStringList &tracks) {
  std::vector<LoudnessScan::TSong> songs = LoudnessScan::Measure(tracks, true);
  LoudnessScan::WriteTags(songs);
  QStringList lines{"ReplayGain, the tracks as one album:"};
  for (const LoudnessScan::TSong &s : songs)
    lines << (s.Error.isEmpty()
                  ? QString(" %1: track %2, album %3")
                        .arg(QFileInfo(s.Path).fileName(), ReplayGain::GainText(s.Values.TrackGain),
                             ReplayGain::GainText(s.Values.AlbumGain))
                  : QString(" %1: not tagged, %2").arg(QFileInfo(s.Path).fileName(), s.Error));
  Log(lines << "");
}
