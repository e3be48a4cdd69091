#pragma once
// The program's modules over a temporary folder, with scripted prompts and the
// silent device, and a snapshot of everything the player shows.
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sndfile.h>

#include "ModulesFixture.h"
#include "app/Main.h"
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

inline TDisplay Display() {
  return {frmMain->LabPosition->text(), frmMain->LabLength->text(), frmMain->LabFile->text(),
          frmMain->TrackPlay->value(),  frmMain->PlayTimer->isActive(), frmMain->VisTimer->isActive(),
          frmMain->PBarLeft->value(),   frmMain->PBarRight->value()};
}

inline const TDisplay kIdle{"", "", "", 0, false, false, 0, 0};

class PlayerTest : public TModulesTest {
protected:
  // Shown: the display refreshes only while the window can be seen.
  PlayerTest() { frmMain->show(); }
  // A 16-bit stereo 44100 Hz sine of `seconds`, left at half and right at a
  // quarter of full scale.
  QString Song(const QString &name, double seconds) {
    TSine s;
    s.seconds = seconds;
    WriteWav(Path(name), s, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    return Path(name);
  }
};
