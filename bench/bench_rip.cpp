// Rip figures: a 10-minute disc image of two tracks ripped to WAV by the
// engine under the progress window, as a verified rip (every checksum, the
// database asked on a closed local port, the log and CUE sheet written)
// against the same rip without the checksums; and the verified rip against a
// bare libcdio-paranoia read loop over the same image in this process, in the
// verifying mode the program reads drives in.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchReport.h"
#include "app/Application.h"
#include "audio/Sndtools.h"

namespace {

constexpr int kTrackSectors = 5 * 60 * 75; // two tracks of 5 minutes

// Writes dir/disc.bin and dir/disc.cue: noise, so nothing about the samples is
// easier than music.
bool WriteImage(const QString &dir) {
  QFile bin(dir + "/disc.bin"), cue(dir + "/disc.cue");
  if (!bin.open(QIODevice::WriteOnly) || !cue.open(QIODevice::WriteOnly))
    return false;
  std::vector<quint32> sector(588);
  quint32 x = 2463534242u;
  for (int s = 0; s < 2 * kTrackSectors; ++s) {
    for (quint32 &w : sector) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      w = x;
    }
    if (bin.write(reinterpret_cast<const char *>(sector.data()), 2352) != 2352)
      return false;
  }
  const QByteArray sheet = "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                           "  TRACK 02 AUDIO\r\n    INDEX 01 05:00:00\r\n";
  return cue.write(sheet) == sheet.size();
}

// Every sector of the image through libcdio-paranoia; the sectors read.
long ParanoiaRead(const QString &cue) {
  CdIo_t *cdio = cdio_open(QFile::encodeName(cue).constData(), DRIVER_BINCUE);
  if (!cdio)
    return 0;
  cdrom_drive_t *d = cdio_cddap_identify_cdio(cdio, CDDA_MESSAGE_FORGETIT, nullptr);
  if (!d) {
    cdio_destroy(cdio);
    return 0;
  }
  d->bigendianp = 0;
  long read = 0;
  if (cdio_cddap_open(d) == 0) {
    if (cdrom_paranoia_t *p = cdio_paranoia_init(d)) {
      cdio_paranoia_modeset(p, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
      for (int t = 1; t <= cdio_cddap_tracks(d); ++t) {
        const long last = cdio_cddap_track_lastsector(d, t);
        cdio_paranoia_seek(p, cdio_cddap_track_firstsector(d, t), SEEK_SET);
        for (long s = cdio_cddap_track_firstsector(d, t); s <= last; ++s)
          if (cdio_paranoia_read_limited(p, nullptr, 20))
            ++read;
      }
      cdio_paranoia_free(p);
    }
  }
  cdio_cddap_close(d); // also frees the CdIo handle
  return read;
}

} // namespace

int main(int argc, char **argv) {
  BenchHeadless();
  QTemporaryDir dir;
  if (!WriteImage(dir.path())) {
    std::fprintf(stderr, "bench_rip: cannot write the disc image\n");
    return 1;
  }
  const QString cue = dir.path() + "/disc.cue";
  setenv("KORVANE_CD_IMAGES", QFile::encodeName(cue).constData(), 1);
  setenv("KORVANE_ACCURATERIP_URL", "http://127.0.0.1:9/", 1); // refused at once
  TApplication app(argc, argv);
  TModules modules(dir.path() + "/", dir.path() + "/settings.conf"); // offset 0, one read

  const QString root = cue + "/", out = dir.path() + "/out/";
  QDir().mkpath(out);
  // The outputs of the round before are removed first: truncating a large
  // file just written makes the file system write it out, at any moment.
  auto queue = [&] {
    for (const char *t : {"Track01", "Track02"}) {
      QFile::remove(out + t + ".wav");
      Tools->AddCdToWavJob(root + t + ".cda", out + t + ".wav", qint64(kTrackSectors) * 2352);
    }
  };
  auto verified = [&] {
    queue();
    Tools->RunCdToWavJobs();
  };
  auto plain = [&] {
    queue();
    Tools->RunBatch("CD Ripping Operation Progress",
                    [](const aWriteJob &j) { return Tools->WriteJob(j); });
  };
  const auto [withSums, without] = BenchBestOfEach(9, verified, plain);
  if (QFileInfo(out + "Track02.wav").size() < 44 + qint64(kTrackSectors) * 2352 ||
      QDir(out).entryList({"*.log"}).isEmpty()) {
    std::fprintf(stderr, "bench_rip: the rip did not run\n");
    return 1;
  }
  BenchReport("rip_verify_overhead", withSums / without, "x", "the rip without checksums", 1.0);

  long sectors = 0;
  const auto [rip, paranoia] =
      BenchBestOfEach(9, verified, [&] { sectors = ParanoiaRead(cue); });
  if (sectors != 2 * kTrackSectors) {
    std::fprintf(stderr, "bench_rip: paranoia read %ld sectors\n", sectors);
    return 1;
  }
  BenchReport("rip_image_wav_s", rip, "s", "libcdio-paranoia read loop", paranoia);
  return 0;
}
