#include "platform/audio/AudioLibRecorder.h"

#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/WholeFile.h"
#include "platform/codec/SndfileStream.h"

void TWavRecorder::Closer::operator()(sf_private_tag *f) const { sf_close(f); }

std::unique_ptr<TWavRecorder> TWavRecorder::Create(const std::string &path, std::string *why) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // Without blocking, and only a file: a FIFO at the name would hold the
  // start in open() for good, a device would take the sound for the user's.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  struct stat st {};
  QString refusal;
  if (fd < 0)
    refusal = errno == ENXIO ? QString("is a FIFO nobody reads") : QString::fromLocal8Bit(std::strerror(errno));
  else if (::fstat(fd, &st) != 0)
    refusal = QString::fromLocal8Bit(std::strerror(errno));
  else
    refusal = NotARegularFile(st.st_mode);
  if (!refusal.isEmpty() || ::ftruncate(fd, 0) != 0 ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    if (why)
      *why = refusal.isEmpty() ? std::strerror(errno) : refusal.toStdString();
    if (fd >= 0)
      ::close(fd);
    return nullptr;
  }
  SNDFILE *f = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE); // closes fd on a failure too
  if (!f) {
    if (why)
      *why = sf_strerror(nullptr);
    return nullptr;
  }
  // The header's sizes follow every write: a program ended by a signal (Ctrl-C,
  // a logout) never closes the file, and it must still be a whole WAV.
  sf_command(f, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  std::unique_ptr<TWavRecorder> r(new TWavRecorder);
  r->sf_.reset(f);
  r->path_ = path;
  return r;
}

void TWavRecorder::Write(const int32_t *mix, int frames) {
  if (frames <= 0 || failed_)
    return;
  if (frames > bufFrames_) {
    buf_.reset(new int16_t[size_t(frames) * 2]);
    bufFrames_ = frames;
  }
  for (int i = 0; i < frames * 2; ++i) {
    const int32_t v = mix[i];
    buf_[size_t(i)] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
  }
  if (sf_writef_short(sf_.get(), buf_.get(), frames) != frames) {
    failed_ = true;
    std::fprintf(stderr, "korvane: KORVANE_AUDIO_RECORD: %s could not be written further (%s); the recording stops here\n",
                 path_.c_str(), sf_strerror(sf_.get()));
  }
}
