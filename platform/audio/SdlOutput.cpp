#include "platform/audio/SdlOutput.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

namespace {
void QuietAlsa(const char *, int, const char *, int, const char *, ...) {}
// The subsystem is kept up after a device failed to open: giving it back
// waits for SDL's device-watching thread to wake (up to 100 ms), which the
// start should not pay. ReleaseSystem gives it back with the output.
bool systemHeld = false;
} // namespace

std::unique_ptr<TSdlOutput> TSdlOutput::Open(Render render, Report report) {
  // ALSA prints every failed probe of a missing card; SDL's ALSA backend
  // shares this process's libasound, so one handler silences both.
  snd_lib_error_set_handler(QuietAlsa);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Korvane");
  // SDL would otherwise take SIGINT and SIGTERM for its own quit event, and a
  // terminated Korvane would go on running while the subsystem is up.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return nullptr;
  std::unique_ptr<TSdlOutput> out(new TSdlOutput(std::move(render), std::move(report)));
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024; // about 23 ms a block
  want.callback = &TSdlOutput::Callback;
  want.userdata = out.get();
  // No changes allowed: SDL converts to whatever the device really takes.
  out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (out->device_ == 0) {
    systemHeld = true;
    return nullptr;
  }
  SDL_PauseAudioDevice(out->device_, 0);
  return out;
}

TSdlOutput::~TSdlOutput() {
  // Closing waits for a running callback, so render_ outlives every call.
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void TSdlOutput::ReleaseSystem() {
  if (systemHeld)
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  systemHeld = false;
}

void TSdlOutput::Callback(void *self, unsigned char *stream, int len) {
  auto *out = static_cast<TSdlOutput *>(self);
  if (out->render_(reinterpret_cast<int16_t *>(stream), len / 4).reported)
    out->report_();
}
