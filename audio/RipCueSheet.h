#pragma once
// The CUE sheet written beside a rip: one FILE per ripped track, the disc's
// and the tracks' CD-Text, ISRCs and the catalog number where the disc has
// them, and each track's pre-gap. A track's file runs from its INDEX 01 to the
// next track's, so a pre-gap lies at the end of the track before's file and is
// given there as that track's INDEX 00; only where the track before is not in
// the sheet is it given as PREGAP silence. Track 1's, when it holds audio
// longer than the usual 2 seconds (a hidden track), is its INDEX 00 in the
// hidden track's own file where that was ripped, else named in a remark.
#include <QString>
#include <QStringList>
#include <vector>

struct TCueTrack {
  int number = 1;
  QString file; // the track's file name, beside the sheet
  QString title, performer, isrc;
  qint64 pregapSectors = 0;
  qint64 sectors = 0; // the file's length; 0 where it is not known
  QStringList remarks; // "NAME value", each a REM line of the track
};

struct TCueDisc {
  QString title, performer, catalog;
  QString discId; // the AccurateRip disc ID, as a remark
  QStringList remarks; // "NAME value", each a REM line of the disc
  // The file the hidden track before track 1 was ripped to: the sheet gives
  // it as track 1's INDEX 00, so that a burn from the sheet keeps it.
  QString hiddenFile;
  std::vector<TCueTrack> tracks;
};

// Sectors of track 1's pre-gap above which it counts as a hidden track.
constexpr qint64 HiddenTrackSectors = 150;

// "mm:ss:ff" of a sector count, 75 sectors a second.
QString CueTime(qint64 sectors);
// The sheet's text, lines ended by CR LF as the players of such sheets expect.
// Texts lose what a CUE line cannot hold (double quotes, line breaks); an ISRC
// or catalog number not of its form is left out.
QString CueSheetText(const TCueDisc &disc);
