#include "platform/CdAudio.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cdio/cdio.h>
#include <cdio/device.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>
#include <cstring>
#include <set>
#include <vector>
#include <zlib.h>

namespace CdAudio {

// An opened disc: the cdda view of a device or image, which owns its CdIo.
struct TDrive {
  cdrom_drive_t *d = nullptr;
  ~TDrive() {
    if (d)
      cdio_cddap_close(d); // also frees the CdIo handle
  }
  struct TTrack {
    int number;
    long first, last;
  };
  // The audio tracks with at least one sector, in disc order.
  std::vector<TTrack> AudioTracks() const {
    std::vector<TTrack> tracks;
    const int firstNumber = cdio_get_first_track_num(d->p_cdio);
    for (int t = firstNumber; t < firstNumber + cdio_cddap_tracks(d); ++t) {
      if (!cdio_cddap_track_audiop(d, t))
        continue;
      const long first = cdio_cddap_track_firstsector(d, t);
      const long last = cdio_cddap_track_lastsector(d, t);
      if (first >= 0 && last >= first)
        tracks.push_back({t, first, last});
    }
    return tracks;
  }
};

namespace {

struct TDriveEntry {
  QString description, root;
};
std::vector<TDriveEntry> &Drives() {
  static std::vector<TDriveEntry> drives;
  return drives;
}

bool IsImage(const QString &path) { return path.endsWith(".cue", Qt::CaseInsensitive); }

CdIo_t *OpenCdio(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  return cdio_open(name.constData(), IsImage(path) ? DRIVER_BINCUE : DRIVER_DEVICE);
}

// The disc under a root ("device/" or "image.cue/"); null when there is none
// with audio.
std::unique_ptr<TDrive> OpenRoot(const QString &root) {
  if (!root.endsWith('/'))
    return nullptr;
  const QString path = root.chopped(1);
  CdIo_t *cdio = OpenCdio(path);
  if (!cdio)
    return nullptr;
  cdrom_drive_t *d = cdio_cddap_identify_cdio(cdio, CDDA_MESSAGE_FORGETIT, nullptr);
  if (!d) {
    cdio_destroy(cdio);
    return nullptr;
  }
  auto drive = std::make_unique<TDrive>();
  drive->d = d;
  cdio_cddap_verbose_set(d, CDDA_MESSAGE_FORGETIT, CDDA_MESSAGE_FORGETIT);
  // An image holds little-endian samples; left unknown, the library guesses
  // the byte order from the sound, and may guess wrong for quiet or odd audio.
  if (IsImage(path))
    d->bigendianp = 0;
  if (cdio_cddap_open(d) != 0)
    return nullptr;
  return drive;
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
  QString text = "Disc image " + QFileInfo(cue).fileName();
  CdIo_t *cdio = OpenCdio(cue);
  if (!cdio)
    return text + " (missing or damaged)";
  cdio_destroy(cdio);
  return text;
}

const QRegularExpression &TrackFilePattern() {
  static const QRegularExpression re("^Track(\\d{2,3})\\.cda$",
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

} // namespace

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
  const std::unique_ptr<TDrive> drive = OpenRoot(root);
  if (!drive)
    return files;
  for (const TDrive::TTrack &t : drive->AudioTracks())
    files << root + QString("Track%1.cda").arg(t.number, 2, 10, QChar('0'));
  return files;
}

qint64 TrackLengthBytes(int drive, int track) {
  const std::unique_ptr<TDrive> d = OpenRoot(DriveRoot(drive));
  if (!d || track < 0)
    return 0;
  const std::vector<TDrive::TTrack> tracks = d->AudioTracks();
  if (size_t(track) >= tracks.size())
    return 0;
  const TDrive::TTrack &t = tracks[size_t(track)];
  return qint64(t.last - t.first + 1) * SectorBytes;
}

// ---------------------------------------------------------------------------
// The track stream

struct TVerifier {
  cdrom_paranoia_t *p = nullptr;
  long first = 0, last = 0;
  std::set<long> reread, unverified;
  ~TVerifier() {
    if (p)
      cdio_paranoia_free(p);
  }
  // The verifier's reports name positions in 16-bit words from the disc's
  // start; it reads around the track too, so only the track's sectors count.
  void Note(long word, paranoia_cb_mode_t mode) {
    const long sector = word / long(SectorFrames * 2);
    if (sector < first || sector > last)
      return;
    switch (mode) {
    case PARANOIA_CB_FIXUP_EDGE:
    case PARANOIA_CB_FIXUP_ATOM:
    case PARANOIA_CB_FIXUP_DROPPED:
    case PARANOIA_CB_FIXUP_DUPED:
    case PARANOIA_CB_DRIFT:
      reread.insert(sector);
      break;
    // A sector the drive failed to deliver counts as unverified even when a
    // later try may have read it: the reports do not say, and a clean verdict
    // must never be given for a copy that may differ from the disc.
    case PARANOIA_CB_READERR:
    case PARANOIA_CB_SKIP:
      unverified.insert(sector);
      break;
    default:
      break;
    }
  }
};

namespace {
// The verifier reports through a plain function; a stream is read by one
// thread at a time, so the stream being read is a per-thread pointer.
thread_local TVerifier *reporting = nullptr;
void Report(long word, paranoia_cb_mode_t mode) {
  if (reporting)
    reporting->Note(word, mode);
}
// Tries per sector before the verifier gives up on it.
constexpr int kMaxRetries = 20;
} // namespace

std::unique_ptr<TCdTrackStream> TCdTrackStream::Open(const QString &trackFile, bool verify,
                                                     Error *error) {
  *error = CannotOpen;
  const QFileInfo fi(trackFile);
  const QRegularExpressionMatch m = TrackFilePattern().match(fi.fileName());
  if (!m.hasMatch())
    return nullptr;
  const int number = m.captured(1).toInt();
  std::unique_ptr<TDrive> drive = OpenRoot(trackFile.chopped(fi.fileName().size()));
  if (!drive)
    return nullptr;
  const std::vector<TDrive::TTrack> tracks = drive->AudioTracks();
  auto t = std::find_if(tracks.begin(), tracks.end(),
                        [number](const TDrive::TTrack &x) { return x.number == number; });
  if (t == tracks.end()) {
    const int firstNumber = cdio_get_first_track_num(drive->d->p_cdio);
    if (number >= firstNumber && number < firstNumber + cdio_cddap_tracks(drive->d))
      *error = NotAudio;
    return nullptr;
  }
  std::unique_ptr<TCdTrackStream> s(new TCdTrackStream);
  s->first_ = t->first;
  s->last_ = t->last;
  s->next_ = t->first;
  s->lengthFrames_ = qint64(t->last - t->first + 1) * SectorFrames;
  if (verify) {
    s->paranoia_ = std::make_unique<TVerifier>();
    s->paranoia_->p = cdio_paranoia_init(drive->d);
    if (!s->paranoia_->p)
      return nullptr;
    s->paranoia_->first = t->first;
    s->paranoia_->last = t->last;
    cdio_paranoia_modeset(s->paranoia_->p, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    cdio_paranoia_seek(s->paranoia_->p, t->first, SEEK_SET);
  }
  s->drive_ = std::move(drive);
  s->crc_ = crc32(0, nullptr, 0);
  *error = Ok;
  return s;
}

TCdTrackStream::~TCdTrackStream() {
  paranoia_.reset(); // before the drive it reads
}

bool TCdTrackStream::NextSector() {
  if (paranoia_) {
    reporting = paranoia_.get();
    const int16_t *data = cdio_paranoia_read_limited(paranoia_->p, &Report, kMaxRetries);
    reporting = nullptr;
    if (!data)
      return false;
    std::memcpy(sector_, data, sizeof sector_);
  } else if (cdio_cddap_read(drive_->d, sector_, next_, 1) != 1) {
    return false;
  }
  ++next_;
  sectorOff_ = 0;
  return true;
}

qint64 TCdTrackStream::Read(int16_t *out, qint64 frames) {
  qint64 got = 0;
  frames = qMin(frames, lengthFrames_ - pos_);
  while (got < frames && !failed_) {
    if (sectorOff_ == SectorFrames && !NextSector()) {
      failed_ = true;
      break;
    }
    const qint64 n = qMin(frames - got, SectorFrames - sectorOff_);
    std::memcpy(out + got * 2, sector_ + sectorOff_ * 2, size_t(n) * 4);
    if (inOrder_)
      crc_ = crc32(crc_, reinterpret_cast<const Bytef *>(sector_ + sectorOff_ * 2), uInt(n * 4));
    sectorOff_ += n;
    got += n;
  }
  pos_ += got;
  return got;
}

bool TCdTrackStream::Seek(qint64 frame) {
  if (frame < 0 || frame > lengthFrames_)
    return false;
  next_ = first_ + long(frame / SectorFrames);
  if (paranoia_) {
    cdio_paranoia_seek(paranoia_->p, next_, SEEK_SET);
    if (frame == 0) {
      paranoia_->reread.clear();
      paranoia_->unverified.clear();
    }
  }
  sectorOff_ = SectorFrames;
  pos_ = frame - frame % SectorFrames;
  failed_ = false;
  // A rewind starts the count afresh; any other move leaves a checksum of
  // nothing in particular.
  inOrder_ = frame == 0;
  crc_ = crc32(0, nullptr, 0);
  if (frame % SectorFrames) {
    if (!NextSector()) {
      failed_ = true;
      return true;
    }
    sectorOff_ = frame % SectorFrames;
    pos_ = frame;
  }
  return true;
}

TReadStatus TCdTrackStream::Status() const {
  TReadStatus s;
  if (paranoia_) {
    s.rereadSectors = qint64(paranoia_->reread.size());
    s.unverifiedSectors = qint64(paranoia_->unverified.size());
  }
  s.crc32 = crc_;
  s.whole = inOrder_ && pos_ == lengthFrames_;
  return s;
}

} // namespace CdAudio
