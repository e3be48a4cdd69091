#pragma once
// Loudness as EBU R128 measures it (libebur128): the integrated loudness of
// a song in LUFS, its sample peak and its true peak (4x oversampled), as
// fractions of full scale; and an album's loudness, its songs measured
// together, not the mean of theirs. One meter per song, fed by one thread
// at a time; meters of different songs may be fed on different threads.
#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <vector>


class TLoudness {
public:
  // A meter for interleaved frames of `channels` at `rateHz`; Valid() is
  // false when the library refuses them.
  TLoudness(int channels, long rateHz);
  ~TLoudness();
  TLoudness(TLoudness &&) noexcept;
  TLoudness &operator=(TLoudness &&) noexcept;
  bool Valid() const { return bool(state_); }

  // Adds `frames` interleaved 16-bit frames.
  bool Add(const int16_t *frames, size_t count);
  // LUFS; -inf (HUGE_VAL negated) for silence or nothing added.
  double Integrated() const;
  double SamplePeak() const; // 0..1 (more for a clipped float source)
  double TruePeak() const;
  // The loudness of all `songs` as one programme, LUFS.
  static double Together(const std::vector<const TLoudness *> &songs);

private:
  struct TState; // the library's meter
  std::unique_ptr<TState> state_;
  int channels_ = 0;
};

// ReplayGain 2.0: the gain in dB that brings `lufs` to the reference of
// -18 LUFS; 0 for silence.
double ReplayGainDb(double lufs);
