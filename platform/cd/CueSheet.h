#pragma once
// CUE sheets: a disc image's text, read strictly into the disc's table of
// contents and a map of where each of its sectors lies.
//
// A sheet names its files (FILE "name" BINARY | WAVE, one or many), and its
// tracks in them (TRACK nn AUDIO, or a data mode, which is kept in the table
// but never read as sound), each with INDEX 00 (optional) and INDEX 01 at
// mm:ss:ff within the file last named, PREGAP and POSTGAP silence that no file
// holds, and the CD-Text fields TITLE, PERFORMER, ISRC and CATALOG. The text
// is UTF-8 (a byte-order mark is skipped; text that is not UTF-8 is taken as
// Latin-1), with LF or CR LF line ends and names quoted where they hold spaces.
//
// Whatever breaks a rule makes the whole sheet unreadable, with one reason:
// track numbers increase from 1..99, every track has an INDEX 01, indexes
// increase within their file, every index lies inside its file, and the disc
// is no longer than a CD. A BINARY file holds raw sectors (audio as 16-bit
// little-endian stereo samples); a WAVE file is 16-bit stereo 44100 Hz sound
// that libsndfile reads, 588 frames a sector. A file's part-sector at its end
// belongs to no sector.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/cd/CdToc.h"

namespace CueSheet {

enum class TFileType { Binary, Wave };

struct TFile {
  QString path; // the sheet's name for it, resolved from the sheet's folder
  TFileType type;
};

// A run of the disc's sectors that lie one after another in one file, or a run
// of silence (PREGAP, POSTGAP) that no file holds.
struct TSpan {
  int start = 0, sectors = 0; // on the disc
  int file = -1;              // into TSheet::files; -1 for silence
  qint64 offset = 0;          // bytes into the file's data of the first sector (a WAVE's
                              // data counted as 4-byte frames)
  int sectorBytes = 0;        // what one sector takes in the file: 2352 for audio
  bool audio = true;          // false in a data track's sectors
};

struct TSheet {
  CdAudio::TToc toc;
  std::vector<TFile> files;  // in the sheet's order
  std::vector<TSpan> spans;  // in disc order, from sector 0 to the lead-out without a gap
  // The span holding a sector of the disc; null outside it.
  const TSpan *SpanAt(int sector) const;
};

// The size of a named file's data in bytes (a WAVE's as frames × 4); none,
// with the reason in `why`, when it is missing or not of its type. The sheet
// reader asks for each FILE once and opens nothing else.
using TMeasure = std::function<std::optional<qint64>(const TFile &file, QString *why)>;

// Reads a sheet's text; names are resolved from `folder`. None, with the reason
// in `why`, when the sheet breaks a rule.
std::optional<TSheet> Parse(const QByteArray &text, const QString &folder,
                            const TMeasure &measure, QString *why);

// Reads the sheet at a path, measuring the files it names on the disk.
std::optional<TSheet> Read(const QString &cuePath, QString *why);

// The real files' measure: a BINARY's size, a WAVE's frames × 4. Only regular
// files are measured: a pipe or a device is never opened.
std::optional<qint64> MeasureFile(const TFile &file, QString *why);

} // namespace CueSheet
