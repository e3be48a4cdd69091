// Playback at an even level: each song's ReplayGain tags, as the player's
// settings ask, given to its stream before it plays.
#include "audio/Sndtools.h"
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
  // is of the same album.
  const QString album = AlbumOf(file);
  bool inAlbum = false;
  if (s.Mode == TReplayGainMode::Automatic && !album.isEmpty()) {
    QString next, caption;
    inAlbum = album == lastAlbum_ ||
              (h == PlayStream && NextSong && NextSong(&next, &caption) && next != file &&
               AlbumOf(next) == album);
  }
  lastAlbum_ = album;
  ChannelSetGain(h, float(s.Linear(v.TrackGain, v.TrackPeak, v.AlbumGain, v.AlbumPeak, inAlbum)));
}
