#pragma once
// How playback evens out loudness by the songs' ReplayGain tags, stored in
// the "Player" section: the preferences set it, the engine reads it at each
// song's start.
class TReg;

enum class TReplayGainMode {
  Off,
  Track,
  Album,
  // The album's gain while the queue plays an album's songs one after
  // another, the track's otherwise.
  Automatic,
};

struct TReplayGainSettings {
  TReplayGainMode Mode = TReplayGainMode::Off; // "ReplayGain": 0 Off .. 3 Automatic
  double PreampDb = 0;        // "ReplayGainPreamp", -15 .. +15
  bool PreventClipping = true; // "ReplayGainNoClip": the gain held so the peak stays at full scale
  double UntaggedDb = 0;      // "ReplayGainUntagged": for songs without tags, -15 .. +15

  static constexpr double MinDb = -15, MaxDb = 15;
  static TReplayGainSettings Load(const TReg &reg);
  // A value that cannot be stored throws std::runtime_error, as every write.
  void Save(TReg &reg) const;
  bool operator==(const TReplayGainSettings &) const = default;

  // The linear gain for a song with these tag values (NaN where unknown);
  // album: whether it plays as part of its album.
  double Linear(double trackDb, double trackPeak, double albumDb, double albumPeak,
                bool album) const;
};
