#pragma once
// The program's modules over a temporary folder, with scripted prompts and the
// silent device, and a snapshot of everything the player shows.
#include <QLabel>
#include "widgets/LevelMeter.h"
#include <QSlider>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <sndfile.h>

#include "ModulesFixture.h"
#include "audio/Sndtools.h"

struct TDisplay {
  QString position, length, file;
  int bar = 0;
  bool playTimer = false, visTimer = false;
  int left = 0, right = 0;
  bool operator==(const TDisplay &o) const {
    return position == o.position && length == o.length && file == o.file && bar == o.bar &&
           playTimer == o.playTimer && visTimer == o.visTimer && left == o.left &&
           right == o.right;
  }
};

inline std::ostream &operator<<(std::ostream &os, const TDisplay &d) {
  return os << "{\"" << d.position.toStdString() << "\" \"" << d.length.toStdString() << "\" \""
            << d.file.toStdString() << "\" bar " << d.bar << " play " << d.playTimer << " vis "
            << d.visTimer << " meters " << d.left << "/" << d.right << "}";
}

// Read from the controls the engine was handed: the main window's, or the
// plain ones of a test without it.
inline TDisplay Display() {
  const TPlayerDisplay &d = Tools->Display;
  return {d.Position->text(), d.Length->text(),       d.File->text(),        d.Bar->value(),
          d.PlayTimer->isActive(), d.VisTimer->isActive(), d.Left->value(), d.Right->value()};
}

// The meters' colours: the bar, and the groove it runs in.
inline std::string MeterLook(const TLevelMeter *bar) {
  const QPalette p = bar->palette();
  return QString("%1 on %2/%3")
      .arg(p.color(QPalette::Highlight).name(), p.color(QPalette::Base).name(),
           p.color(QPalette::Window).name())
      .toStdString();
}

inline const TDisplay kIdle{"", "", "", 0, false, false, 0, 0};

template <class Modules> class TPlayerTestOf : public TModulesTestOf<Modules> {
protected:
  // Shown: the display refreshes only while its window can be seen.
  TPlayerTestOf() { Tools->Display.Window->show(); }
  // A 16-bit stereo 44100 Hz sine of `seconds`, left at half and right at a
  // quarter of full scale.
  QString Song(const QString &name, double seconds) {
    TSine s;
    s.seconds = seconds;
    WriteWav(this->Path(name), s, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    return this->Path(name);
  }
};

// The player in the main window.
using PlayerTest = TPlayerTestOf<TTestModules>;
// The engine alone, playing into a display of plain controls.
using EngineTest = TPlayerTestOf<TEngineModules>;
