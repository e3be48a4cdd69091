#pragma once
// The controls the engine writes while it plays: the main window's, handed to
// the engine by the composition root as the library manager is handed its
// tree, so the engine needs no window. Set whole, or not at all: unset (before
// the window is built, after it is gone) the engine plays on and shows nothing.
class QLabel;
class QSlider;
class QTimer;
class QWidget;
class TLevelMeter;

struct TPlayerDisplay {
  // The window that shows them: the ticks run while it can be seen, and the
  // engine's error boxes belong to it.
  QWidget *Window = nullptr;
  QLabel *Position = nullptr, *Length = nullptr, *File = nullptr; // the LED texts
  QSlider *Bar = nullptr; // the position bar, in the units of TTools::BytesToBar
  // The bar's seek guard, cleared before each move the engine makes itself so
  // the bar's handler does not take that move for the user's seek.
  bool *SeekOnChange = nullptr;
  TLevelMeter *Left = nullptr, *Right = nullptr; // the level meters, 0..32768
  QTimer *PlayTimer = nullptr; // the position tick: runs while a song plays
  QTimer *VisTimer = nullptr;  // the level tick: the same
  // Whether the window is wholly covered by others, where the window system
  // tells; the ticks stop then too. Unset: never covered.
  const bool *Covered = nullptr;
};
