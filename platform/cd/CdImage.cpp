// A disc image's tracks, read from the files its sheet names. A file has no
// read errors to retry, so there is nothing to verify: a sector is read once,
// and one that the files do not hold (a file cut or removed since the sheet
// was read) fails its read rather than come back as silence.
#include <QFile>
#include <QtEndian>
#include <cstring>
#include <sndfile.h>

#include "platform/base/FileExists.h"
#include "platform/base/NativePath.h"
#include "platform/cd/CdAudio.h"
#include "platform/cd/CdSources.h"
#include "platform/cd/CueSheet.h"
#include "platform/codec/SndfileStream.h"

namespace CdAudio {

namespace {

class TImageRead : public TSectorSource {
public:
  explicit TImageRead(std::shared_ptr<const CueSheet::TSheet> sheet) : sheet_(std::move(sheet)) {}
  ~TImageRead() override { Close(); }

  void Seek(long sector) override { next_ = sector; }

  bool Read(int16_t *out) override {
    const CueSheet::TSpan *span = sheet_->SpanAt(int(next_));
    if (!span || !span->audio)
      return false;
    if (span->file < 0) {
      std::memset(out, 0, size_t(SectorBytes));
    } else {
      const qint64 at = span->offset + (next_ - span->start) * qint64(span->sectorBytes);
      if (!Open(span->file) || !ReadAt(at, out))
        return false;
    }
    ++next_;
    return true;
  }

private:
  bool Open(int file) {
    if (file == open_)
      return bin_.isOpen() || wav_;
    Close();
    open_ = file;
    const CueSheet::TFile &f = sheet_->files[size_t(file)];
    if (!FileExists(f.path)) // never a pipe or a device, whatever now stands there
      return false;
    if (f.type == CueSheet::TFileType::Binary) {
      return OpenNative(bin_, f.path, QIODevice::ReadOnly);
    }
    SF_INFO info{};
    wav_ = OpenSndfile(NativePath(f.path).constData(), SFM_READ, &info);
    if (wav_ && (info.channels != 2 || info.samplerate != 44100)) {
      sf_close(wav_);
      wav_ = nullptr;
    }
    return wav_ != nullptr;
  }

  void Close() {
    bin_.close();
    if (wav_)
      sf_close(wav_);
    wav_ = nullptr;
    open_ = -1;
  }

  bool ReadAt(qint64 at, int16_t *out) {
    if (wav_) {
      return sf_seek(wav_, sf_count_t(at / 4), SEEK_SET) == at / 4 &&
             sf_readf_short(wav_, out, SectorFrames) == SectorFrames;
    }
    if (!bin_.seek(at) || bin_.read(reinterpret_cast<char *>(out), SectorBytes) != SectorBytes)
      return false;
    for (int i = 0; i < SectorFrames * 2; ++i) // the BIN's samples are little-endian
      out[i] = qFromLittleEndian(out[i]);
    return true;
  }

  std::shared_ptr<const CueSheet::TSheet> sheet_;
  long next_ = 0;
  int open_ = -1; // the file of bin_ or wav_
  QFile bin_;
  SNDFILE *wav_ = nullptr;
};

} // namespace

TTrackSource OpenImageTrack(std::shared_ptr<const CueSheet::TSheet> sheet, int number) {
  TTrackSource track;
  const std::optional<TTocTrack> hidden =
      number == 0 && sheet ? HiddenTrack(sheet->toc) : std::nullopt;
  const TTocTrack *t = hidden ? &*hidden : sheet ? sheet->toc.Track(number) : nullptr;
  if (!t)
    return track;
  if (!t->audio) {
    track.notAudio = true;
    return track;
  }
  track.first = t->start;
  track.last = t->End() - 1;
  track.source = std::make_unique<TImageRead>(std::move(sheet));
  return track;
}

} // namespace CdAudio
