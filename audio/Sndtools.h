#pragma once
// The audio engine: plays one song at a time and drives the main window's
// display, and runs the audio jobs. Its implementation is split by job:
//   Sndtools.cpp        creation, destruction, the error report
//   SndtoolsPlay.cpp    playback, position and the time texts
//   SndtoolsLevels.cpp  the level meters
//   SndtoolsCd.cpp      CD drives and tracks, the preview, ripping
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/AudioLib.h"

// Queued rips, one a checked track. Length: the track's length in bytes as
// listed, for the batch total; the job itself follows the stream it opens.
struct aCDToWavObject {
  QString Source; // track file
  QString Dest;   // WAV file
  qint64 Length = 0;
};
struct aCDToMp3Object {
  QString Source, Dest; // track file, MP3 file
  qint64 Length = 0;
  int BitRate = 256; // kbit/s
  bool Crc = false, Original = false, Private = false;
};

// The level meters' values between ticks (0..32768).
extern int PeakLeft, PeakRight;

class TTools : public QObject {
  Q_OBJECT
public:
  explicit TTools(QObject *parent = nullptr);
  ~TTools() override;

  AudioLib::Handle PlayStream = 0;
  int OutputDevice = 1; // 1 the sound output, 0 the silent one after the fallback
  // Byte counts of 16-bit stereo 44100 Hz PCM. 64 bits: songs over 3 h 22 min
  // pass 2^31 bytes.
  qint64 PlayLength = 0;
  qint64 PlayPosition = 0; // as last read by UpdatePosition
  bool Cancelled = false;
  QStringList CdDrives; // descriptions; line n is drive n
  QStringList CdTracks; // track files of the drive listed last
  std::vector<aCDToWavObject> CdToWavJobs;
  std::vector<aCDToMp3Object> CdToMp3Jobs;

  void PlayFile(const QString &fileName, const QString &caption);
  void Play();
  void Pause();
  void Stop();
  void StepBack();
  void StepForward();
  void SeekTo(qint64 bytePos);
  void SetVolume(int volume); // 0..100
  int GetVolume();            // 0..100
  bool IsPlaying();
  void UpdatePosition();
  void UpdateLevelMeters();
  void ResetMeters();
  // CD drives and tracks: text with one line per drive or track file, each
  // line ended by CR LF; the n-th listed track is track n (from 0).
  QString GetCdDrives() const;
  QString GetCdTracks(int drive);
  qint64 GetCdTrackLength(int drive, int track); // bytes
  // Plays a track file as the preview: no timer, label or bar changes.
  void PlayCdTrack(const QString &trackFile);
  void AddCdToWavJob(const QString &source, const QString &dest, qint64 length);
  void AddCdToMp3Job(const QString &source, const QString &dest, qint64 length, int bitRate,
                     bool crc, bool original, bool isPrivate);
  // The log line telling how a track's read went.
  static QString ReadStatusText(const CdAudio::TReadStatus &status);

  // Shows the "Process Error" box with the error's name; stops playback, the
  // display timers and the queue, and cancels a running job.
  void ReportError(const QString &errorName);

  // The position bar counts in int: longer songs are shown at a coarser
  // scale. These convert between its units and bytes.
  qint64 BarToBytes(int barValue) const { return qint64(barValue) << barShift_; }
  int BytesToBar(qint64 bytes) const { return int(qMax<qint64>(0, bytes) >> barShift_); }

  // "mm:ss" of seconds: minutes with at least two digits, seconds 00..59.
  static QString TimeText(double seconds);
  // Names of the library's error codes; empty for a code the table lacks.
  // The short table serves file playback, the long one the CD preview.
  static QString ShortErrorName(int code);
  static QString LongErrorName(int code);

private:
  void CollectCdDrives();
  // Reports a failed start by the code the library gave, if the short table names it.
  void ReportStartFailure(int code);
  int barShift_ = 0;
  bool inLevelTick_ = false;
};

extern TTools *Tools;
