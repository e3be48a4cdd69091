#pragma once
// How the play queue goes round, and whether it outlives the session, stored
// in the "Player" section: the queue's popup and the media controls set the
// order, the preferences the keeping; the main window reads them at start.
class TReg;

enum class TRepeat {
  All, // past the last entry the queue starts over at the top
  One, // the entry that ended plays again
  Off, // the queue stops after its last entry
};

struct TPlayerSettings {
  // Each entry of the queue once, in a random order. "Shuffle".
  bool Shuffle = false;
  // "Repeat": 0 All, 1 One, 2 Off; anything else reads as All.
  TRepeat Repeat = TRepeat::All;
  // The queue, its cursor, the position in the playing song and the volume
  // come back at the next start. "KeepQueue".
  bool KeepQueue = false;

  static TPlayerSettings Load(const TReg &reg);
  // A value that cannot be stored throws std::runtime_error, as every write.
  void Save(TReg &reg) const;
  bool operator==(const TPlayerSettings &) const = default;
};
