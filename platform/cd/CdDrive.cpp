// A drive's disc through libcdio: its table of contents and CD-Text, and its
// tracks read through libcdio-paranoia.
#include <QFile>
#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>
#include <cstring>
#include <set>

#include "platform/cd/CdAudio.h"
#include "platform/cd/CdSources.h"

namespace CdAudio {

namespace {

// An opened disc: the cdda view of a device, which owns its CdIo.
struct TDrive {
  cdrom_drive_t *d = nullptr;
  ~TDrive() {
    if (d)
      cdio_cddap_close(d); // also frees the CdIo handle
  }
};

std::unique_ptr<TDrive> OpenDrive(const QString &path, bool image) {
  const QByteArray name = QFile::encodeName(path);
  CdIo_t *cdio = cdio_open(name.constData(), image ? DRIVER_BINCUE : DRIVER_DEVICE);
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
  if (image)
    d->bigendianp = 0;
  if (cdio_cddap_open(d) != 0)
    return nullptr;
  return drive;
}

// libcdio's strings that the caller frees.
QString Taken(char *s) {
  const QString text = s ? QString::fromUtf8(s).trimmed() : QString();
  cdio_free(s);
  return text;
}

QString CdText(const cdtext_t *text, cdtext_field_t field, int track) {
  const char *s = text ? cdtext_get_const(text, field, track_t(track)) : nullptr;
  return s ? QString::fromUtf8(s).trimmed() : QString(); // libcdio hands CD-Text out in UTF-8
}

std::optional<TToc> TocOf(const TDrive &drive, bool codes) {
  CdIo_t *cdio = drive.d->p_cdio;
  const int first = cdio_get_first_track_num(cdio);
  const int count = cdio_get_num_tracks(cdio);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
    return std::nullopt;
  TToc toc;
  const cdtext_t *text = cdio_get_cdtext(cdio);
  toc.text = {CdText(text, CDTEXT_FIELD_TITLE, 0), CdText(text, CDTEXT_FIELD_PERFORMER, 0)};
  if (codes)
    toc.catalog = Taken(cdio_get_mcn(cdio));
  toc.leadOut = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
  if (toc.leadOut == CDIO_INVALID_LSN)
    return std::nullopt;
  for (int t = first; t < first + count; ++t) {
    TTocTrack track;
    track.number = t;
    track.audio = cdio_get_track_format(cdio, track_t(t)) == TRACK_FORMAT_AUDIO;
    track.start = cdio_get_track_lsn(cdio, track_t(t));
    if (track.start == CDIO_INVALID_LSN)
      return std::nullopt;
    const lsn_t index0 = cdio_get_track_pregap_lsn(cdio, track_t(t));
    if (index0 != CDIO_INVALID_LSN && index0 <= track.start)
      track.pregap = track.start - index0;
    if (codes)
      track.isrc = Taken(cdio_get_track_isrc(cdio, track_t(t)));
    track.text = {CdText(text, CDTEXT_FIELD_TITLE, t), CdText(text, CDTEXT_FIELD_PERFORMER, t)};
    toc.tracks.push_back(track);
  }
  for (size_t i = 0; i < toc.tracks.size(); ++i) {
    TTocTrack &t = toc.tracks[i];
    const int end = i + 1 < toc.tracks.size() ? toc.tracks[i + 1].start : toc.leadOut;
    // An audio track ends where the reader stops: before a later session's
    // data track that ends well short of its start.
    const long last = t.audio ? cdio_cddap_track_lastsector(drive.d, track_t(t.number)) : -1;
    t.length = last >= t.start ? int(last - t.start + 1) : end - t.start;
    if (t.length < 1)
      return std::nullopt;
  }
  return toc;
}

// Straight reads, sector by sector.
class TStraightRead : public TSectorSource {
public:
  explicit TStraightRead(std::unique_ptr<TDrive> drive) : drive_(std::move(drive)) {}
  void Seek(long sector) override { next_ = sector; }
  bool Read(int16_t *out) override {
    if (cdio_cddap_read(drive_->d, out, next_, 1) != 1)
      return false;
    ++next_;
    return true;
  }

private:
  std::unique_ptr<TDrive> drive_;
  long next_ = 0;
};

// Reads through the verifier, in its full mode: it re-reads and compares what
// it doubts, and gives up on a sector after a bounded number of tries (the
// sector is then counted as unverified) rather than retry a scratch for ever.
class TVerifiedRead : public TSectorSource {
public:
  TVerifiedRead(std::unique_ptr<TDrive> drive, long first, long last)
      : drive_(std::move(drive)), first_(first), last_(last) {
    p_ = cdio_paranoia_init(drive_->d);
    if (p_)
      cdio_paranoia_modeset(p_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
  }
  ~TVerifiedRead() override {
    if (p_)
      cdio_paranoia_free(p_); // before the drive it reads
  }
  bool Ready() const { return p_ != nullptr; }
  void Seek(long sector) override { cdio_paranoia_seek(p_, sector, SEEK_SET); }
  bool Read(int16_t *out) override {
    reporting = this;
    const int16_t *data = cdio_paranoia_read_limited(p_, &Report, kMaxRetries);
    reporting = nullptr;
    if (!data)
      return false;
    std::memcpy(out, data, size_t(SectorBytes));
    return true;
  }
  void ClearCounts() override {
    reread_.clear();
    unverified_.clear();
  }
  qint64 Reread() const override { return qint64(reread_.size()); }
  qint64 Unverified() const override { return qint64(unverified_.size()); }

private:
  // Tries per sector before the verifier gives up on it.
  static constexpr int kMaxRetries = 20;
  // The verifier reports through a plain function; a stream is read by one
  // thread at a time, so the stream being read is a per-thread pointer.
  static thread_local TVerifiedRead *reporting;
  static void Report(long word, paranoia_cb_mode_t mode) {
    if (reporting)
      reporting->Note(word, mode);
  }
  // The verifier's reports name positions in 16-bit words from the disc's
  // start; it reads around the track too, so only the track's sectors count.
  void Note(long word, paranoia_cb_mode_t mode) {
    const long sector = word / long(SectorFrames * 2);
    if (sector < first_ || sector > last_)
      return;
    switch (mode) {
    case PARANOIA_CB_FIXUP_EDGE:
    case PARANOIA_CB_FIXUP_ATOM:
    case PARANOIA_CB_FIXUP_DROPPED:
    case PARANOIA_CB_FIXUP_DUPED:
    case PARANOIA_CB_DRIFT:
      reread_.insert(sector);
      break;
    // A sector the drive failed to deliver counts as unverified even when a
    // later try may have read it: the reports do not say, and a clean verdict
    // must never be given for a copy that may differ from the disc.
    case PARANOIA_CB_READERR:
    case PARANOIA_CB_SKIP:
      unverified_.insert(sector);
      break;
    default:
      break;
    }
  }

  std::unique_ptr<TDrive> drive_;
  cdrom_paranoia_t *p_ = nullptr;
  long first_, last_;
  std::set<long> reread_, unverified_;
};

thread_local TVerifiedRead *TVerifiedRead::reporting = nullptr;

} // namespace

std::optional<TToc> CdioToc(const QString &path, bool codes, bool image) {
  const std::unique_ptr<TDrive> drive = OpenDrive(path, image);
  return drive ? TocOf(*drive, codes) : std::nullopt;
}

TTrackSource OpenDriveTrack(const QString &device, int number, bool verify) {
  TTrackSource track;
  std::unique_ptr<TDrive> drive = OpenDrive(device, false);
  if (!drive)
    return track;
  const int firstNumber = cdio_get_first_track_num(drive->d->p_cdio);
  // Track 0: the hidden track, the audio before track 1's first sector.
  const bool hidden = number == 0 && firstNumber == 1 &&
                      cdio_cddap_track_firstsector(drive->d, 1) > kHiddenTrackSectors;
  if (!hidden && (number < firstNumber || number >= firstNumber + cdio_cddap_tracks(drive->d)))
    return track;
  const track_t audio = track_t(hidden ? 1 : number);
  const long first = hidden ? 0 : cdio_cddap_track_firstsector(drive->d, audio);
  const long last = hidden ? cdio_cddap_track_firstsector(drive->d, audio) - 1
                           : cdio_cddap_track_lastsector(drive->d, audio);
  if (!cdio_cddap_track_audiop(drive->d, audio) || first < 0 || last < first) {
    track.notAudio = true;
    return track;
  }
  track.first = first;
  track.last = last;
  if (!verify) {
    track.source = std::make_unique<TStraightRead>(std::move(drive));
    return track;
  }
  auto verified = std::make_unique<TVerifiedRead>(std::move(drive), first, last);
  if (verified->Ready())
    track.source = std::move(verified);
  return track;
}

} // namespace CdAudio
