#include "platform/audio/AudioLibRecorder.h"

#include <cstdio>
#include <sndfile.h>

#include "platform/codec/SndfileStream.h"

void TWavRecorder::Closer::operator()(sf_private_tag *f) const { sf_close(f); }

std::unique_ptr<TWavRecorder> TWavRecorder::Create(const std::string &path, std::string *why) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE *f = OpenSndfile(path.c_str(), SFM_WRITE, &info);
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
