#include "audio/LoudnessScan.h"

#include <algorithm>
#include <memory>

#include "audio/Sndtools.h"
#include "platform/audio/AudioLib.h"
#include "platform/base/NativePath.h"
#include "platform/base/Parallel.h"
#include "platform/codec/Loudness.h"

using namespace AudioLib;

namespace LoudnessScan {
namespace {

// Decodes the song to its end into a meter; false with the reason.
bool MeasureSong(const QString &path, TLoudness &meter, const std::atomic<bool> *cancel,
                 QString *why) {
  const TStreamOwner s{StreamCreateFile(path, FlagDecode)};
  if (!s.h) {
    *why = LastError() == ErrFileOpen ? "cannot be read" : "is no song that plays";
    return false;
  }
  std::vector<int16_t> buf(1 << 15);
  while (ChannelState(s.h) == StatePlaying) {
    if (cancel && cancel->load())
      return (*why = "cancelled", false);
    const qint64 n = ChannelReadData(s.h, buf.data(), qint64(buf.size()) * 2);
    if (n <= 0)
      break;
    if (!meter.Add(buf.data(), size_t(n / 4)))
      return (*why = "cannot be measured", false);
  }
  return true;
}

} // namespace

std::vector<TSong> Measure(const QStringList &paths, bool album, const std::atomic<bool> *cancel) {
  std::vector<TSong> songs(size_t(paths.size()));
  std::vector<std::unique_ptr<TLoudness>> meters(songs.size());
  ParallelFor(int(songs.size()), [&](int i) {
    TSong &song = songs[size_t(i)];
    song.Path = paths[i];
    auto meter = std::make_unique<TLoudness>(2, OutputRate);
    if (!MeasureSong(song.Path, *meter, cancel, &song.Error))
      return;
    song.Lufs = meter->Integrated();
    song.TruePeak = meter->TruePeak();
    song.Values.TrackGain = ReplayGainDb(song.Lufs);
    song.Values.TrackPeak = song.TruePeak;
    meters[size_t(i)] = std::move(meter);
  });
  if (!album)
    return songs;
  std::vector<const TLoudness *> measured;
  double peak = 0;
  for (size_t i = 0; i < songs.size(); ++i)
    if (meters[i]) {
      measured.push_back(meters[i].get());
      peak = std::max(peak, songs[i].TruePeak);
    }
  const double gain = ReplayGainDb(TLoudness::Together(measured));
  for (size_t i = 0; i < songs.size(); ++i)
    if (meters[i]) {
      songs[i].Values.AlbumGain = gain;
      songs[i].Values.AlbumPeak = peak;
    }
  return songs;
}

void WriteTags(std::vector<TSong> &songs) {
  ParallelFor(int(songs.size()), [&](int i) {
    TSong &song = songs[size_t(i)];
    if (song.Error.isEmpty() && song.Values.HasTrack())
      ReplayGain::Write(NativePath(song.Path), song.Values, &song.Error);
  });
}

} // namespace LoudnessScan
