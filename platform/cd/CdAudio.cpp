#include "platform/cd/CdAudio.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cdio/cdio.h>
#include <cdio/device.h>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>
#include <zlib.h>

#include "platform/cd/CdSources.h"
#include "platform/cd/CueSheet.h"

namespace CdAudio {

namespace {

struct TDriveEntry {
  QString description, root;
};
std::vector<TDriveEntry> &Drives() {
  static std::vector<TDriveEntry> drives;
  return drives;
}

bool IsImage(const QString &path) { return path.endsWith(".cue", Qt::CaseInsensitive); }

// A disc as a listing read it: an image keeps its sheet, which its streams read.
struct TDisc {
  TToc toc;
  std::shared_ptr<const CueSheet::TSheet> sheet; // null for a drive
  bool codes = true; // false for a drive's disc until its ISRCs and catalog are asked for
};

// The disc under a root ("device/" or "image.cue/"), read now.
std::optional<TDisc> ReadDisc(const QString &root) {
  if (!root.endsWith('/'))
    return std::nullopt;
  const QString path = root.chopped(1);
  if (!IsImage(path)) {
    std::optional<TToc> toc = CdioToc(path, false);
    return toc ? std::optional<TDisc>(TDisc{std::move(*toc), nullptr, false}) : std::nullopt;
  }
  QString why;
  std::optional<CueSheet::TSheet> sheet = CueSheet::Read(path, &why);
  if (!sheet)
    return std::nullopt;
  auto shared = std::make_shared<const CueSheet::TSheet>(std::move(*sheet));
  return TDisc{shared->toc, shared};
}

// The discs as last listed, by root.
std::mutex listedLock;
std::map<QString, TDisc> &Listed() {
  static std::map<QString, TDisc> listed;
  return listed;
}

std::optional<TDisc> List(const QString &root) {
  std::optional<TDisc> disc = ReadDisc(root);
  const std::lock_guard lock(listedLock);
  if (disc)
    Listed()[root] = *disc;
  else
    Listed().erase(root);
  return disc;
}

std::optional<TDisc> AsListed(const QString &root) {
  {
    const std::lock_guard lock(listedLock);
    const auto it = Listed().find(root);
    if (it != Listed().end())
      return it->second;
  }
  return List(root);
}

// The tracks a listing shows: a hidden track first, then the audio tracks.
std::vector<TTocTrack> AudioTracks(const TToc &toc) {
  std::vector<TTocTrack> tracks;
  if (const std::optional<TTocTrack> hidden = HiddenTrack(toc))
    tracks.push_back(*hidden);
  for (const TTocTrack &t : toc.tracks)
    if (t.audio)
      tracks.push_back(t);
  return tracks;
}

QString HardwareDescription(const char *device) {
  CdIo_t *cdio = cdio_open(device, DRIVER_DEVICE);
  QString text;
  cdio_hwinfo_t hw{};
  if (cdio && cdio_get_hwinfo(cdio, &hw)) {
    QStringList parts;
    const std::pair<const char *, size_t> fields[] = {{hw.psz_vendor, sizeof hw.psz_vendor},
                                                      {hw.psz_model, sizeof hw.psz_model},
                                                      {hw.psz_revision, sizeof hw.psz_revision}};
    for (const auto &[s, size] : fields) {
      const QString part = QString::fromLatin1(s, int(strnlen(s, size))).trimmed();
      if (!part.isEmpty())
        parts << part;
    }
    text = parts.join(' ');
  }
  if (cdio)
    cdio_destroy(cdio);
  return text.isEmpty() ? QString::fromLocal8Bit(device) : text;
}

QString ImageDescription(const QString &cue) {
  const QString text = "Disc image " + QFileInfo(cue).fileName();
  QString why;
  return CueSheet::Read(cue, &why) ? text : text + " (" + why + ")";
}

const QRegularExpression &TrackFilePattern() {
  static const QRegularExpression re("^Track(\\d{2,3})\\.cda$",
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

} // namespace

int TrackNumber(const QString &trackFile) {
  const QRegularExpressionMatch m = TrackFilePattern().match(QFileInfo(trackFile).fileName());
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

void ScanDrives() {
  std::vector<TDriveEntry> drives;
  std::set<QString> seen; // /dev/cdrom and /dev/sr0 are one drive
  if (char **devices = cdio_get_devices(DRIVER_DEVICE)) {
    for (char **dev = devices; *dev; ++dev) {
      const QString path = QString::fromLocal8Bit(*dev);
      const QString canonical = QFileInfo(path).canonicalFilePath();
      if (!seen.insert(canonical.isEmpty() ? path : canonical).second)
        continue;
      drives.push_back({HardwareDescription(*dev), path + "/"});
    }
    cdio_free_device_list(devices);
  }
  const QString images = qEnvironmentVariable("KORVANE_CD_IMAGES");
  for (const QString &cue : images.split(':', Qt::SkipEmptyParts))
    drives.push_back({ImageDescription(cue), QFileInfo(cue).absoluteFilePath() + "/"});
  Drives() = std::move(drives);
  const std::lock_guard lock(listedLock);
  Listed().clear();
}

std::optional<QString> DriveDescription(int drive) {
  if (drive < 0 || size_t(drive) >= Drives().size())
    return std::nullopt;
  return Drives()[size_t(drive)].description;
}

QString DriveRoot(int drive) {
  if (drive < 0 || size_t(drive) >= Drives().size())
    return {};
  return Drives()[size_t(drive)].root;
}

QStringList TrackFiles(const QString &root) {
  QStringList files;
  if (const std::optional<TDisc> disc = List(root))
    for (const TTocTrack &t : AudioTracks(disc->toc))
      files << root + QString("Track%1.cda").arg(t.number, 2, 10, QChar('0'));
  return files;
}

qint64 TrackLengthBytes(int drive, int track) {
  const QString root = DriveRoot(drive);
  const std::optional<TDisc> disc = root.isEmpty() ? std::nullopt : AsListed(root);
  if (!disc || track < 0)
    return 0;
  const std::vector<TTocTrack> tracks = AudioTracks(disc->toc);
  return size_t(track) < tracks.size() ? qint64(tracks[size_t(track)].length) * SectorBytes : 0;
}

std::optional<TToc> DiscToc(const QString &root) {
  std::optional<TDisc> disc = AsListed(root);
  if (!disc)
    return std::nullopt;
  if (!disc->codes) {
    // Read now rather than at every listing; kept only for the disc listed.
    std::optional<TToc> full = CdioToc(root.chopped(1), true);
    auto withoutCodes = [](TToc toc) {
      toc.catalog.clear();
      for (TTocTrack &t : toc.tracks)
        t.isrc.clear();
      return toc;
    };
    if (full && withoutCodes(*full) == disc->toc)
      disc->toc = std::move(*full);
    disc->codes = true;
    const std::lock_guard lock(listedLock);
    Listed()[root] = *disc;
  }
  return disc->toc;
}

// ---------------------------------------------------------------------------
// The track stream

std::unique_ptr<TCdTrackStream> TCdTrackStream::Open(const QString &trackFile, bool verify,
                                                     Error *error, int readOffset, bool crc) {
  *error = CannotOpen;
  const QFileInfo fi(trackFile);
  const QRegularExpressionMatch m = TrackFilePattern().match(fi.fileName());
  if (!m.hasMatch())
    return nullptr;
  const int number = m.captured(1).toInt();
  const QString root = trackFile.chopped(fi.fileName().size());
  if (!root.endsWith('/'))
    return nullptr;
  TTrackSource track;
  if (IsImage(root.chopped(1))) {
    if (const std::optional<TDisc> disc = AsListed(root))
      track = OpenImageTrack(disc->sheet, number);
  } else {
    track = OpenDriveTrack(root.chopped(1), number, verify);
  }
  if (!track.source) {
    if (track.notAudio)
      *error = NotAudio;
    return nullptr;
  }
  std::unique_ptr<TCdTrackStream> s(new TCdTrackStream);
  s->lengthFrames_ = qint64(track.last - track.first + 1) * SectorFrames;
  // The samples a corrected read takes: the track's own, moved by the offset,
  // read from the disc up to the end of its last audio track.
  qint64 discFrames = qint64(track.last + 1) * SectorFrames;
  if (readOffset != 0)
    if (const std::optional<TDisc> disc = AsListed(root))
      for (const TTocTrack &t : disc->toc.tracks)
        if (t.audio)
          discFrames = std::max(discFrames, qint64(t.End()) * SectorFrames);
  s->window_ = RipChecksums::OffsetWindow(qint64(track.first) * SectorFrames, s->lengthFrames_,
                                         discFrames, readOffset);
  s->last_ = long((s->window_.rawFirst + s->window_.rawFrames + SectorFrames - 1) / SectorFrames) - 1;
  s->source_ = std::move(track.source);
  s->crcOn_ = crc;
  *error = s->Seek(0) ? Ok : CannotOpen;
  return *error == Ok ? std::move(s) : nullptr;
}

TCdTrackStream::~TCdTrackStream() = default;

bool TCdTrackStream::NextSector() {
  if (!source_->Read(sector_))
    return false;
  ++next_;
  sectorOff_ = 0;
  return true;
}

qint64 TCdTrackStream::Read(int16_t *out, qint64 frames) {
  qint64 got = 0;
  frames = qMin(frames, lengthFrames_ - pos_);
  const qint64 rawEnd = window_.silenceBefore + window_.rawFrames;
  while (got < frames && !failed_) {
    const qint64 at = pos_ + got;
    qint64 n;
    if (at < window_.silenceBefore || at >= rawEnd) { // off the disc: silence
      n = qMin(frames - got, at < window_.silenceBefore ? window_.silenceBefore - at
                                                        : lengthFrames_ - at);
      std::memset(out + got * 2, 0, size_t(n) * 4);
    } else {
      if (sectorOff_ == SectorFrames && !NextSector()) {
        failed_ = true;
        break;
      }
      n = qMin(qMin(frames - got, SectorFrames - sectorOff_), rawEnd - at);
      std::memcpy(out + got * 2, sector_ + sectorOff_ * 2, size_t(n) * 4);
      sectorOff_ += n;
    }
    if (inOrder_ && crcOn_)
      crc_ = crc32(crc_, reinterpret_cast<const Bytef *>(out + got * 2), uInt(n * 4));
    got += n;
  }
  pos_ += got;
  return got;
}

bool TCdTrackStream::Seek(qint64 frame) {
  if (frame < 0 || frame > lengthFrames_)
    return false;
  // The raw frame the read goes on from.
  const qint64 intoRaw = std::clamp<qint64>(frame - window_.silenceBefore, 0, window_.rawFrames);
  const qint64 raw = window_.rawFirst + intoRaw;
  const long sector = long(raw / SectorFrames);
  const qint64 within = raw % SectorFrames;
  source_->Seek(sector);
  // Into the middle of a sector: that sector is read now, and a failed read
  // leaves the stream where it was.
  int16_t partial[SectorFrames * 2];
  if (within && intoRaw < window_.rawFrames && !source_->Read(partial)) {
    source_->Seek(next_);
    return false;
  }
  if (frame == 0)
    source_->ClearCounts();
  next_ = within ? sector + 1 : sector;
  if (within)
    std::memcpy(sector_, partial, sizeof sector_);
  sectorOff_ = within ? within : SectorFrames;
  pos_ = frame;
  failed_ = false;
  // A rewind starts the count afresh; any other move leaves a checksum of
  // nothing in particular.
  inOrder_ = frame == 0;
  crc_ = crc32(0, nullptr, 0);
  return true;
}

TReadStatus TCdTrackStream::Status() const {
  TReadStatus s;
  s.rereadSectors = source_->Reread();
  // What a failed read left undelivered may differ from the disc as much as
  // anything the verifier doubted.
  s.unverifiedSectors = source_->Unverified() + (failed_ ? last_ - next_ + 1 : 0);
  s.crc32 = crc_;
  s.whole = inOrder_ && pos_ == lengthFrames_;
  return s;
}

} // namespace CdAudio
