#include "platform/cd/CueSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <sndfile.h>
#include <sys/stat.h>

#include "platform/base/FileExists.h"
#include "platform/base/NativePath.h"
#include "platform/codec/SndfileStream.h"
#include "platform/base/WholeFile.h"

namespace CueSheet {

namespace {

// The last MSF address there is (99:59:74), so a disc ends at most here.
constexpr qint64 kMaxDiscSectors = 100LL * 60 * 75;

struct TMode {
  const char *name;
  int sectorBytes;
  bool audio;
};
// The track modes and what one sector takes in a BINARY file (a CDG sector is
// audio followed by 96 bytes of subcode). A WAVE file holds only the first.
constexpr TMode kModes[] = {
    {"AUDIO", 2352, true},       {"CDG", 2448, true},         {"MODE1/2048", 2048, false},
    {"MODE1/2352", 2352, false}, {"MODE2/2048", 2048, false}, {"MODE2/2324", 2324, false},
    {"MODE2/2336", 2336, false}, {"MODE2/2352", 2352, false}, {"CDI/2336", 2336, false},
    {"CDI/2352", 2352, false},
};

// Commands whose values nothing here uses (REM, a comment, is skipped whole).
const QStringList kIgnored = {"FLAGS",   "SONGWRITER", "COMPOSER",  "ARRANGER",
                              "MESSAGE", "GENRE",   "DISC_ID",    "TOC_INFO1", "TOC_INFO2",
                              "UPC_EAN", "SIZE_INFO", "CDTEXTFILE"};

struct TIndex {
  int number, file, line;
  qint64 time; // sectors into the file
};

struct TTrackDraft {
  int number = 0, line = 0;
  const TMode *mode = nullptr;
  QString isrc;
  CdAudio::TCdText text;
  std::optional<qint64> pregap, postgap;
  std::vector<TIndex> indexes;
};

// The sheet as written, before its files are measured.
struct TDraft {
  std::vector<TFile> files;
  std::vector<TTrackDraft> tracks;
  QString catalog;
  CdAudio::TCdText text;
  bool latin1 = false; // the sheet's text, and so its FILE names' bytes
};

struct TFail {
  QString why;
};

[[noreturn]] void Fail(int line, const QString &what) {
  throw TFail{line > 0 ? QString("line %1: %2").arg(line).arg(what) : what};
}

// The sheet's text: UTF-16 by its byte-order mark, UTF-8 where it is that,
// else Latin-1, as the common rippers write them. *latin1 tells the last, whose
// FILE names are bytes on the disc-image's system, not UTF-8.
QString Decode(QByteArray bytes, bool *latin1) {
  *latin1 = false;
  for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE})
    if (bytes.startsWith(encoding == QStringConverter::Utf16LE ? "\xFF\xFE" : "\xFE\xFF")) {
      QStringDecoder utf16(encoding, QStringConverter::Flag::Stateless);
      const QString text = utf16(bytes.mid(2));
      if (utf16.hasError())
        Fail(0, "the sheet is not UTF-16 text, though it begins as such");
      return text;
    }
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes.remove(0, 3);
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString text = utf8(bytes);
  *latin1 = utf8.hasError();
  return *latin1 ? QString::fromLatin1(bytes) : text;
}

// The file a FILE line names: a name in the sheet's folder or below it. A
// name that leaves the folder would read whatever the sheet points at.
QString FileInFolder(const QString &name, const QString &folder, bool latin1, int lineNo) {
  const QString shown = "FILE \"" + name + "\"";
  if (name.contains(QChar(0)))
    Fail(lineNo, "FILE holds a NUL character");
  const QString clean = QDir::cleanPath(name);
  if (name.isEmpty() || QDir::isAbsolutePath(name) || clean == ".." || clean.startsWith("../"))
    Fail(lineNo, shown + " is not a name in the sheet's folder");
  return QDir(folder).filePath(latin1 ? PathFromNative(name.toLatin1()) : name);
}

// Words of a line; a word in double quotes may hold spaces (and no quote).
QStringList Words(const QString &line, int lineNo) {
  QStringList words;
  int i = 0;
  const int n = int(line.size());
  while (true) {
    while (i < n && line[i].isSpace())
      ++i;
    if (i == n)
      return words;
    if (line[i] == '"') {
      const int close = int(line.indexOf('"', i + 1));
      if (close < 0)
        Fail(lineNo, "a quote is not closed");
      words << line.mid(i + 1, close - i - 1);
      i = close + 1;
      if (i < n && !line[i].isSpace())
        Fail(lineNo, "text runs on after a closing quote");
    } else {
      const int start = i;
      while (i < n && !line[i].isSpace() && line[i] != '"')
        ++i;
      if (i < n && line[i] == '"')
        Fail(lineNo, "a quote begins inside a word");
      words << line.mid(start, i - start);
    }
  }
}

// "mm:ss:ff" in sectors.
qint64 Time(const QString &text, int lineNo) {
  static const QRegularExpression re("^(\\d{1,2}):(\\d{1,2}):(\\d{1,2})$");
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch() || m.captured(2).toInt() > 59 || m.captured(3).toInt() > 74)
    Fail(lineNo, "\"" + text + "\" is not a time (mm:ss:ff)");
  return (m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 75 +
         m.captured(3).toLongLong();
}

int Number(const QString &text, int lo, int hi, const QString &what, int lineNo) {
  static const QRegularExpression re("^\\d{1,2}$");
  const int n = text.toInt();
  if (!re.match(text).hasMatch() || n < lo || n > hi)
    Fail(lineNo, QString("%1 \"%2\" is not a number from %3 to %4").arg(what, text).arg(lo).arg(hi));
  return n;
}

QString TrackName(int number) { return QString("TRACK %1").arg(number, 2, 10, QChar('0')); }

void NeedsValues(const QStringList &w, int count, int lineNo) {
  if (w.size() != count + 1)
    Fail(lineNo, QString("%1 takes %2").arg(w[0]).arg(count == 1 ? "one value" : "two values"));
}

void SetOnce(QString &field, const QString &value, const QString &what, int lineNo) {
  if (!field.isEmpty())
    Fail(lineNo, "a second " + what);
  field = value;
}

// A track is complete when the next one begins, or the sheet ends.
void Finish(const TTrackDraft &t) {
  const bool hasIndex1 = std::any_of(t.indexes.begin(), t.indexes.end(),
                                     [](const TIndex &i) { return i.number == 1; });
  if (!hasIndex1)
    Fail(t.line, TrackName(t.number) + " has no INDEX 01");
}

void ReadLine(TDraft &d, const QStringList &w, int lineNo, const QString &folder) {
  const QString cmd = w[0].toUpper();
  TTrackDraft *track = d.tracks.empty() ? nullptr : &d.tracks.back();
  auto needTrack = [&] {
    if (!track)
      Fail(lineNo, cmd + " before any TRACK");
  };
  if (cmd == "FILE") {
    NeedsValues(w, 2, lineNo);
    const QString type = w[2].toUpper();
    if (type != "BINARY" && type != "WAVE")
      Fail(lineNo, "FILE type " + w[2] + " is not read here (only BINARY and WAVE)");
    d.files.push_back({FileInFolder(w[1], folder, d.latin1, lineNo),
                       type == "WAVE" ? TFileType::Wave : TFileType::Binary});
  } else if (cmd == "TRACK") {
    NeedsValues(w, 2, lineNo);
    if (d.files.empty())
      Fail(lineNo, "TRACK before any FILE");
    const int number = Number(w[1], 1, 99, "track number", lineNo);
    if (track && number <= track->number)
      Fail(lineNo, TrackName(number) + " follows " + TrackName(track->number));
    const QString name = w[2].toUpper();
    const TMode *mode = std::find_if(std::begin(kModes), std::end(kModes),
                                     [&](const TMode &m) { return name == m.name; });
    if (mode == std::end(kModes))
      Fail(lineNo, "track mode " + w[2] + " is not known");
    if (mode != kModes && d.files.back().type == TFileType::Wave)
      Fail(lineNo, "a WAVE file holds only AUDIO tracks");
    if (track)
      Finish(*track);
    d.tracks.push_back({number, lineNo, mode, {}, {}, {}, {}, {}});
  } else if (cmd == "INDEX") {
    NeedsValues(w, 2, lineNo);
    needTrack();
    const int number = Number(w[1], 0, 99, "index number", lineNo);
    const qint64 time = Time(w[2], lineNo);
    if (track->postgap)
      Fail(lineNo, "INDEX after the track's POSTGAP");
    if (track->indexes.empty() ? number > 1 : number != track->indexes.back().number + 1)
      Fail(lineNo, QString("INDEX %1 out of order").arg(number, 2, 10, QChar('0')));
    const int file = int(d.files.size()) - 1;
    // The previous index in the same file, of this track or an earlier one.
    for (auto t = d.tracks.rbegin(); t != d.tracks.rend(); ++t) {
      if (t->indexes.empty())
        continue;
      const TIndex &last = t->indexes.back();
      if (last.file == file && time <= last.time)
        Fail(lineNo, "INDEX " + w[2] + " is not after the index before it in its file");
      break;
    }
    track->indexes.push_back({number, file, lineNo, time});
  } else if (cmd == "PREGAP" || cmd == "POSTGAP") {
    NeedsValues(w, 1, lineNo);
    needTrack();
    const qint64 length = Time(w[1], lineNo);
    const bool pre = cmd == "PREGAP";
    std::optional<qint64> &gap = pre ? track->pregap : track->postgap;
    if (gap)
      Fail(lineNo, "a second " + cmd);
    if (pre && !track->indexes.empty())
      Fail(lineNo, "PREGAP after the track's INDEX");
    if (!pre && track->indexes.empty())
      Fail(lineNo, "POSTGAP before the track's INDEX");
    gap = length;
  } else if (cmd == "TITLE" || cmd == "PERFORMER") {
    NeedsValues(w, 1, lineNo);
    CdAudio::TCdText &text = track ? track->text : d.text;
    SetOnce(cmd == "TITLE" ? text.title : text.performer, w[1], cmd, lineNo);
  } else if (cmd == "ISRC") {
    NeedsValues(w, 1, lineNo);
    needTrack();
    static const QRegularExpression re("^[A-Za-z0-9]{5}\\d{7}$");
    if (!re.match(w[1]).hasMatch())
      Fail(lineNo, "ISRC " + w[1] + " is not 5 letters or digits and 7 digits");
    SetOnce(track->isrc, w[1].toUpper(), "ISRC", lineNo);
  } else if (cmd == "CATALOG") {
    NeedsValues(w, 1, lineNo);
    if (track)
      Fail(lineNo, "CATALOG after the first TRACK");
    static const QRegularExpression re("^\\d{13}$");
    if (!re.match(w[1]).hasMatch())
      Fail(lineNo, "CATALOG " + w[1] + " is not 13 digits");
    SetOnce(d.catalog, w[1], "CATALOG", lineNo);
  } else if (!kIgnored.contains(cmd)) {
    Fail(lineNo, "\"" + w[0] + "\" is no command of a cue sheet");
  }
}

TDraft ReadDraft(const QByteArray &bytes, const QString &folder) {
  TDraft d;
  static const QRegularExpression lineEnd("\r\n|\n|\r");
  const QStringList lines = Decode(bytes, &d.latin1).split(lineEnd);
  static const QRegularExpression comment("^\\s*REM(\\s|$)", QRegularExpression::CaseInsensitiveOption);
  for (int i = 0; i < lines.size(); ++i) {
    if (comment.match(lines[i]).hasMatch())
      continue; // a comment may hold anything, a lone quote too
    const QStringList w = Words(lines[i], i + 1);
    if (!w.isEmpty())
      ReadLine(d, w, i + 1, folder);
  }
  if (d.tracks.empty())
    Fail(0, "no TRACK");
  Finish(d.tracks.back());
  return d;
}

// Walks the disc from its first sector, file by file, putting each track's
// PREGAP (and the previous one's POSTGAP) where its first index lies.
class TLayout {
public:
  TLayout(const TDraft &d, std::vector<qint64> fileBytes) : d_(d), bytes_(std::move(fileBytes)) {}

  TSheet Run() {
    std::vector<qint64> index0(d_.tracks.size()), start(d_.tracks.size());
    for (size_t k = 0; k < d_.tracks.size(); ++k) {
      const TTrackDraft &t = d_.tracks[k];
      for (const TIndex &i : t.indexes) {
        AdvanceTo(i);
        if (&i == &t.indexes.front()) {
          if (k > 0)
            Silence(d_.tracks[k - 1].postgap.value_or(0));
          index0[k] = k == 0 ? 0 : disc_; // the first pre-gap reaches back to the disc's start
          Silence(t.pregap.value_or(0));
          owner_ = k;
        }
        if (cursorByte_ + SectorBytes() > bytes_[size_t(i.file)])
          PastEnd(i);
        if (i.number == 1)
          start[k] = disc_;
      }
    }
    RestOfFiles(int(bytes_.size()));
    Silence(d_.tracks.back().postgap.value_or(0));
    return Sheet(index0, start);
  }

private:
  int SectorBytes() const { return d_.tracks[owner_].mode->sectorBytes; }

  [[noreturn]] void PastEnd(const TIndex &i) const {
    Fail(i.line, "INDEX " + QString("%1").arg(i.number, 2, 10, QChar('0')) + " lies past the end of " +
                     QFileInfo(d_.files[size_t(i.file)].path).fileName());
  }

  void Emit(qint64 sectors, int file) {
    if (sectors <= 0)
      return;
    if (disc_ + sectors > kMaxDiscSectors)
      Fail(0, "the disc would be longer than a CD can be");
    const TTrackDraft &t = d_.tracks[owner_];
    if (file >= 0 && t.mode != kModes && d_.files[size_t(file)].type == TFileType::Wave)
      Fail(t.line, TrackName(t.number) + " reaches into a WAVE file, which holds only AUDIO tracks");
    spans_.push_back({int(disc_), int(sectors), file, cursorByte_,
                      file >= 0 ? SectorBytes() : 2352, file < 0 || t.mode->audio});
    disc_ += sectors;
  }
  void Silence(qint64 sectors) { Emit(sectors, -1); }

  // The rest of the current file and every whole file before `file`.
  void RestOfFiles(int file) {
    while (cursorFile_ < file) {
      const qint64 rest = (bytes_[size_t(cursorFile_)] - cursorByte_) / SectorBytes();
      Emit(rest, cursorFile_);
      ++cursorFile_;
      cursorTime_ = cursorByte_ = 0;
    }
  }

  void AdvanceTo(const TIndex &i) {
    RestOfFiles(i.file);
    const qint64 sectors = i.time - cursorTime_;
    if (cursorByte_ + sectors * SectorBytes() > bytes_[size_t(i.file)])
      PastEnd(i);
    Emit(sectors, i.file);
    cursorTime_ = i.time;
    cursorByte_ += sectors * SectorBytes();
  }

  TSheet Sheet(const std::vector<qint64> &index0, const std::vector<qint64> &start) const {
    TSheet s;
    s.files = d_.files;
    s.spans = spans_;
    s.toc.leadOut = int(disc_);
    s.toc.catalog = d_.catalog;
    s.toc.text = d_.text;
    for (size_t k = 0; k < d_.tracks.size(); ++k) {
      const TTrackDraft &t = d_.tracks[k];
      qint64 end = disc_;
      if (k + 1 < d_.tracks.size())
        end = t.mode->audio && !d_.tracks[k + 1].mode->audio ? index0[k + 1] : start[k + 1];
      s.toc.tracks.push_back({t.number, t.mode->audio, int(start[k]), int(end - start[k]),
                              int(start[k] - index0[k]), t.isrc, t.text});
    }
    return s;
  }

  const TDraft &d_;
  const std::vector<qint64> bytes_;
  std::vector<TSpan> spans_;
  size_t owner_ = 0; // the track whose sectors are being passed
  int cursorFile_ = 0;
  qint64 cursorTime_ = 0, cursorByte_ = 0, disc_ = 0;
};

} // namespace

const TSpan *TSheet::SpanAt(int sector) const {
  auto s = std::upper_bound(spans.begin(), spans.end(), sector,
                            [](int x, const TSpan &span) { return x < span.start; });
  if (s == spans.begin())
    return nullptr;
  --s;
  return sector < s->start + s->sectors ? &*s : nullptr;
}

std::optional<TSheet> Parse(const QByteArray &text, const QString &folder,
                            const TMeasure &measure, QString *why) {
  try {
    const TDraft d = ReadDraft(text, folder);
    std::vector<qint64> bytes;
    for (const TFile &f : d.files) {
      QString reason;
      const std::optional<qint64> n = measure(f, &reason);
      if (!n)
        Fail(0, QFileInfo(f.path).fileName() + " " + reason);
      bytes.push_back(qMax(*n, qint64(0)));
    }
    return TLayout(d, std::move(bytes)).Run();
  } catch (const TFail &f) {
    *why = f.why;
    return std::nullopt;
  }
}

} // namespace CueSheet

namespace CueSheet {

namespace {
// Far beyond any sheet of 99 tracks: a larger file is no cue sheet.
constexpr qint64 kMaxSheetBytes = 1 << 20;
} // namespace

std::optional<qint64> MeasureFile(const TFile &file, QString *why) {
  if (!FileExists(file.path)) {
    struct stat st {};
    *why = ::stat(NativePath(file.path).constData(), &st) == 0 ? NotARegularFile(st.st_mode)
                                                              : QString("is missing");
    return std::nullopt;
  }
  if (file.type == TFileType::Binary) {
    struct stat st {};
    if (::stat(NativePath(file.path).constData(), &st) != 0) {
      *why = "is missing";
      return std::nullopt;
    }
    return qint64(st.st_size);
  }
  SF_INFO info{};
  SNDFILE *sf = OpenSndfile(NativePath(file.path).constData(), SFM_READ, &info);
  if (!sf) {
    *why = "cannot be read as sound";
    return std::nullopt;
  }
  sf_close(sf);
  if (info.channels != 2 || info.samplerate != 44100 ||
      (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16) {
    *why = "is not 16-bit stereo 44100 Hz sound";
    return std::nullopt;
  }
  return qint64(info.frames) * 4;
}

std::optional<TSheet> Read(const QString &cuePath, QString *why) {
  const TWholeFile read = ReadWholeFile(cuePath, kMaxSheetBytes);
  if (!read.Ok()) {
    *why = read.fault == TWholeFile::Missing    ? QString("missing or unreadable")
           : read.fault == TWholeFile::TooLarge ? QString("too large for a cue sheet")
                                                : read.error;
    return std::nullopt;
  }
  return Parse(read.bytes, FolderOf(AbsolutePath(cuePath)), MeasureFile, why);
}

} // namespace CueSheet
