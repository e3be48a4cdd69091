#pragma once
// Sound read and made with the reference libraries themselves rather than
// through the program's layers: what the tests and the benchmarks hold the
// program's output against. Header only, so that the benchmarks use it
// without the tests' library.
#include <dlfcn.h>
#include <lame/lame.h>
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

// The 16-bit stereo samples of a sound file as libsndfile reads it, whole;
// none when it does not open.
inline std::vector<int16_t> ReadPcm16(const std::string &path) {
  SF_INFO info{};
  SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f)
    return {};
  std::vector<int16_t> pcm(size_t(info.frames) * 2);
  pcm.resize(size_t(sf_readf_short(f, pcm.data(), info.frames)) * 2);
  sf_close(f);
  return pcm;
}

// The LAME library loaded at run time with the calls the reference encoders
// make; lib and every call are null where it is not installed.
struct TLameLib {
  TLameLib() = default;
  TLameLib(const TLameLib &) = delete;
  TLameLib &operator=(const TLameLib &) = delete;
  ~TLameLib() {
    if (lib)
      dlclose(lib);
  }
  void *lib = dlopen("libmp3lame.so.0", RTLD_NOW);
#define KV_LAME(name) decltype(&name) name##_ = lib ? reinterpret_cast<decltype(&name)>(dlsym(lib, #name)) : nullptr
  KV_LAME(lame_init);
  KV_LAME(lame_set_in_samplerate);
  KV_LAME(lame_set_num_channels);
  KV_LAME(lame_set_mode);
  KV_LAME(lame_set_brate);
  KV_LAME(lame_set_free_format);
  KV_LAME(lame_set_error_protection);
  KV_LAME(lame_set_bWriteVbrTag);
  KV_LAME(lame_init_params);
  KV_LAME(lame_encode_buffer_interleaved);
  KV_LAME(lame_encode_flush);
  KV_LAME(lame_get_lametag_frame);
  KV_LAME(lame_close);
#undef KV_LAME
};
