#pragma once
// Small audio files made by the tests: a sine per channel, written as WAV with
// libsndfile or as MP3 with the LAME library loaded at run time.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdint>
#include <vector>

struct TSine {
  double seconds = 1.0;
  int rate = 44100;
  int channels = 2;
  double ampLeft = 0.5, ampRight = 0.25; // of full scale
  double hz = 441.0;
};

// sfFormat: a libsndfile format, e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16.
void WriteWav(const QString &path, const TSine &sine, int sfFormat);
// False when the LAME library is not installed. Free format: every frame's
// header says bit-rate index 0, and kbps need not be one of the table's.
bool WriteMp3(const QString &path, const TSine &sine, int kbps = 128, bool freeFormat = false);
// Interleaved 16-bit stereo PCM as it stands, at `rate`: as WAV, or as MP3
// through LAME with its tag frame of delay and padding (false without LAME).
void WriteWavPcm(const QString &path, const std::vector<int16_t> &pcm, int rate = 44100);
bool WriteMp3Pcm(const QString &path, const std::vector<int16_t> &pcm, int rate = 44100,
                 int kbps = 128);
// A 16-bit stereo 44100 Hz WAV whose data are `dataBytes` of silence; the file
// is sparse, so even hours take no disk space.
void WriteSilentWav(const QString &path, qint64 dataBytes);
// `source` encoded by the ffmpeg command with `args` before the output (the
// codec, tags); false when it fails or is not installed.
bool FfmpegEncode(const QString &source, const QString &dest, const QStringList &args);
// A file as ffmpeg's own decode gives it: 16-bit stereo 44100 Hz.
std::vector<int16_t> FfmpegDecoded(const QString &path);
void WriteBytes(const QString &path, const QByteArray &bytes);
QByteArray ReadBytes(const QString &path);

// No sound from the tests on any machine: SDL knows no driver of this name, so
// the engine falls back to the silent device as it does without a sound card.
struct TSilentAudio {
  TSilentAudio() { qputenv("SDL_AUDIODRIVER", "korvane-none"); }
};
