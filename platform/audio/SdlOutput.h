#pragma once
// Device 1: the system's sound output through SDL2 (PulseAudio, PipeWire or
// ALSA, whichever SDL finds).
#include <memory>

#include "platform/audio/AudioOutput.h"

class TSdlOutput : public TAudioOutput {
public:
  // Null, without any console noise, when the system has no usable output.
  static std::unique_ptr<TSdlOutput> Open(Render render, Report report);
  // Gives back the audio subsystem that a failed Open kept; a no-op otherwise.
  static void ReleaseSystem();
  ~TSdlOutput() override;

private:
  TSdlOutput(Render render, Report report)
      : render_(std::move(render)), report_(std::move(report)) {}
  static void Callback(void *self, unsigned char *stream, int len);
  Render render_;
  Report report_;
  unsigned device_ = 0;
};
