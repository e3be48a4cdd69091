#pragma once
// The ReplayGain 2.0 tags of a song file, read and written through TagLib
// where each format keeps them: TXXX frames of the ID3v2 tag (MP3, the "id3 "
// chunk of WAV, AIFF), Vorbis comments (FLAC, Ogg Vorbis), APE items
// (WavPack, Monkey's Audio, Musepack), iTunes' freeform atoms (MP4), ASF
// attributes (WMA); Opus keeps R128_TRACK_GAIN and R128_ALBUM_GAIN instead,
// in Q7.8 dB relative to -23 LUFS, as its format asks.
//
// Writing never touches the audio data: the tags are written into a copy
// beside the file, which then takes the file's name (platform/base/SafeFile.h);
// on any failure the file is left as it was.
#include <QByteArray>
#include <QString>
#include <cmath>

namespace ReplayGain {

// Gains in dB, peaks as fractions of full scale; NaN where unknown.
struct TValues {
  double TrackGain = NAN, TrackPeak = NAN, AlbumGain = NAN, AlbumPeak = NAN;
  bool HasTrack() const { return !std::isnan(TrackGain); }
  bool HasAlbum() const { return !std::isnan(AlbumGain); }
};

// "-3.21 dB" and "0.988525", as the tags hold them.
QString GainText(double db);
QString PeakText(double peak);
// The Q7.8 value of an Opus R128 tag for a ReplayGain gain of `db`.
int R128Q78(double db);

// The file's values; all NaN when it has none or cannot be read.
TValues Read(const QByteArray &path);
// Writes the known values of `v` into the file at `path` (its bytes as the
// file system has them), replacing those it had. False with the reason.
bool Write(const QByteArray &path, const TValues &v, QString *why);

} // namespace ReplayGain
