#pragma once
// The audio engine: plays one song at a time and drives the main window's
// display, and runs the audio jobs. Its implementation is split by job:
//   Sndtools.cpp        creation, destruction, the error report
//   SndtoolsPlay.cpp    playback, position and the time texts
//   SndtoolsLevels.cpp  the level meters
//   SndtoolsCd.cpp      CD drives and tracks, the preview, ripping
//   SndtoolsBatch.cpp   the batch protocol and the progress display
//   SndtoolsWav.cpp     WAV-producing jobs
//   SndtoolsEncode.cpp  the MP3 encoder and MP3-producing jobs
//   SndtoolsConvert.cpp the file conversions MP3 to WAV and WAV to MP3
// The files themselves are written by TWavWriter and TMp3Writer, which need no
// widgets; the engine adds the progress display, Cancel and the error report.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/AudioLib.h"

// A queued job: source and destination, and the source's length in bytes as
// listed, for the batch total (the job itself follows the stream it opens).
struct aJobFiles {
  QString Source, Dest;
  qint64 Length = 0;
};
// The choices of an MP3-producing job.
struct aMp3Settings {
  int BitRate = 256; // kbit/s
  bool Crc = false, Original = false, Private = false;
};
struct aCDToWavObject : aJobFiles {};                // track file to WAV file
struct aCDToMp3Object : aJobFiles, aMp3Settings {};  // track file to MP3 file
struct aMp3ToWavObject : aJobFiles {};               // MP3 file to WAV file
struct aWavToMp3Object : aJobFiles, aMp3Settings {}; // WAV file to MP3 file

class TMp3Writer;

// Frees a job's decode stream on every way out of the job.
struct TStreamOwner {
  AudioLib::Handle h;
  ~TStreamOwner() {
    if (h)
      AudioLib::StreamFree(h);
  }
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
  // The display's refresh timers run exactly while a song plays and the main
  // window can be seen; called again whenever either changes.
  void UpdateDisplayTimers();

  // Gapless joins: a few seconds before a song ends the engine asks for the
  // song to follow it and opens it, and the output starts it right after the
  // current song's last frame. False when there is none. Set by the queue.
  std::function<bool(QString *fileName, QString *caption)> NextSong;
  static constexpr int NextSongLeadMs = 5000;
  // Asks for the next song now if the end is near and none is open yet (the
  // queue grew), else at the time to come.
  void PrepareNextSong();
  // Forgets the next song opened (the queue changed its mind) and asks again.
  void DropNextSong();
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
  void RunCdToWavJobs();
  void RunCdToMp3Jobs();
  // One track to a file under the progress display. True when the track was
  // read to its end and written; false after a report when it cannot be
  // opened, the read fails, or the batch is cancelled. The log tells how the
  // read went.
  bool RipTrackToWav(const QString &source, const QString &dest);
  bool RipTrackToMp3(const QString &source, const QString &dest, int bitRate, bool crc,
                     bool original, bool isPrivate);
  // The log line telling how a track's read went.
  static QString ReadStatusText(const CdAudio::TReadStatus &status);

  // Shows the "Process Error" box with the error's name; stops playback, the
  // display timers and the queue, and cancels a running job.
  void ReportError(const QString &errorName);

  // --- batch jobs and their progress display (SndtoolsBatch.cpp) ---
  // Runs every record under the progress window and empties the list: the
  // caption, the batch's total and counters cleared, then each record's job in
  // order until one returns false or leaves Cancelled set (any error report
  // sets it). `total` and `done` are the batch kind's counters.
  template <class TRecord, class TJob>
  void RunJobs(std::vector<TRecord> &jobs, const QString &caption, qint64 &total, qint64 &done,
               TJob job);
  // Per job: the current bar and length of the job's decode stream, and the
  // job's three log lines. The stream's length, or -1 after "Source File"
  // when there is no stream (a source gone or damaged since it was listed).
  qint64 BeginJob(const QString &headerLine, AudioLib::Handle stream, const QString &source,
                  const QString &dest);
  // The completion line and an empty one, then the current display back to 0.
  void EndJob(const QString &completionLine, qint64 batchDone);
  void ShowProgress(qint64 current, qint64 overall);
  // "mm:ss" of a PCM byte count, truncated.
  static QString BytesToTime(qint64 bytes);
  // "N Min, M Sec" of a PCM byte count, truncated: the lengths the ripper's
  // and the converters' lists show.
  static QString LengthText(qint64 bytes);
  // Lets pending window messages run: repaints, timers and the progress
  // window's Cancel.
  void PumpMessages();
  // After every block of a job: the pending messages at most every PumpMs
  // and the progress display at most every ShowMs, both also at the job's
  // first block. A pump costs some 80 us and a repaint of the bars 200 us,
  // against 250 us for encoding a 4 KB chunk; a click on Cancel is still seen
  // within 10 ms.
  void BlockDone(qint64 current, qint64 overall);
  int PumpMs = 10;
  static constexpr int ShowMs = 100;

  // --- WAV-producing jobs (SndtoolsWav.cpp) ---
  qint64 WavJobsTotal = 0, WavJobsDone = 0;
  // Writes a decode stream (taken over and freed) to dest as WAV under the
  // progress display: the job's log lines, a block of up to 40960 bytes at a
  // time with WavJobsDone and BlockDone after each, and the completion line.
  // False, with the report made, when the stream is 0 ("Source File"), dest
  // cannot be created or is the source ("Destination File"), a write fails
  // ("Writing WAV"), or Cancelled stops it; a file stopped early keeps its data
  // under patched sizes. `dataEnded`, when given, judges the source once its
  // data are used up; false (with its report made) fails the job.
  bool WriteWavJob(const QString &headerLine, AudioLib::Handle stream, const QString &source,
                   const QString &dest, const std::function<bool()> &dataEnded = {});

  // --- the MP3 encoder and MP3-producing jobs (SndtoolsEncode.cpp) ---
  bool EncoderMissing = false; // the library or one of its entry points is missing
  qint64 SourceLength = 0;     // PCM bytes of the current job's source
  qint64 SourceDone = 0;       // of those, handed to the encoder so far
  qint64 Mp3JobsTotal = 0, Mp3JobsDone = 0;
  void LoadEncoder();
  // Samples per chunk (16-bit, both channels counted), or -1 after a report:
  // "Interface Error", "Destination File" (also for dest naming `source`),
  // "Initializing Stream".
  int EncoderOpen(const QString &dest, int bitRate, qint64 sourceLength, bool crc, bool original,
                  bool priv, const QString &source = QString());
  // Encodes `size` bytes of PCM just read (the last chunk is cut to the source
  // length) and shows the progress. MP3 bytes written, or -1 after a report
  // ("Not Enough Memory", "Encoding Error", "Writing MP3"), stream and file closed.
  int EncodeChunk(const int16_t *buffer, int size);
  // Flushes, writes the length tag over the first frame, closes stream and
  // file, logs "*** Completed ***". False after a report ("Closing Stream",
  // "Finalizing MP3"); stream and file are closed either way.
  bool EncoderClose();
  // Encodes a decode stream (taken over and freed) to dest under the progress
  // display, as WriteWavJob does for WAV. True when the stream was used up and
  // the encoder closed; a cancelled file is closed as a complete one is. A
  // `dataEnded` that fails the source closes the file without completing it.
  bool WriteMp3Job(const QString &headerLine, AudioLib::Handle stream, const QString &source,
                   const QString &dest, const aMp3Settings &mp3,
                   const std::function<bool()> &dataEnded = {});

  // --- file conversion (SndtoolsConvert.cpp) ---
  std::vector<aMp3ToWavObject> Mp3ToWavJobs;
  std::vector<aWavToMp3Object> WavToMp3Jobs;
  // Decoded length of a file in bytes; 0, after "MP3 Length Error", when it
  // cannot be opened.
  qint64 GetFileLength(const QString &fileName);
  void AddMp3ToWavJob(const QString &source, const QString &dest, qint64 length);
  void RunMp3ToWavJobs();
  bool ConvertMp3ToWavFile(const QString &source, const QString &dest);
  void AddWavToMp3Job(const QString &source, const QString &dest, qint64 length, int bitRate,
                      bool crc, bool original, bool priv);
  void RunWavToMp3Jobs();
  bool ConvertWavToMp3File(const QString &source, const QString &dest, int bitRate, bool crc,
                           bool original, bool priv);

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

signals:
  // What the player does, on the interface thread, after the display shows it.
  // PlayFile has started a song.
  void SongStarted(const QString &fileName, const QString &caption);
  // The next song took over from the one that ended, without a gap.
  void SongJoined(const QString &fileName, const QString &caption);
  void Paused();
  void Resumed(); // Play went on with the open song
  void Stopped();
  // The song played to its end and nothing followed it.
  void SongEnded();
  // A seek or a step moved the playing song.
  void PositionJumped();

private:
  void CollectCdDrives();
  // Logs how a track stream's read went; false, after a report, when it failed.
  bool TrackReadDone(AudioLib::Handle stream);
  void BeginBatch(const QString &caption, qint64 total);
  void BeginRecord(qint64 length);
  void EndBatch();
  std::unique_ptr<TMp3Writer> mp3_; // the open MP3 file of the running job
  QElapsedTimer pumped_, shown_;    // since BlockDone last pumped, showed
  // Reports a failed start by the code the library gave, if the short table names it.
  void ReportStartFailure(int code);
  int barShift_ = 0;
  bool inLevelTick_ = false;
  // --- playback events and the next song (SndtoolsPlay.cpp) ---
  void InitPlayback(); // the output's reports reach OnAudioEvent
  void OnAudioEvent(int event, AudioLib::Handle from, AudioLib::Handle to);
  void ShowSong(const QString &caption); // length, bar and labels of PlayStream
  void OpenNextSong();
  void FreeNextSong();
  AudioLib::Handle nextStream_ = 0; // linked to follow PlayStream
  QString nextFile_, nextCaption_;
  QTimer nextTimer_; // when to open the next song
};

extern TTools *Tools;

template <class TRecord, class TJob>
void TTools::RunJobs(std::vector<TRecord> &jobs, const QString &caption, qint64 &total,
                     qint64 &done, TJob job) {
  // The list is empty from here on, also if a job throws.
  std::vector<TRecord> batch;
  batch.swap(jobs);
  total = 0;
  for (const TRecord &r : batch)
    total += r.Length;
  done = 0;
  BeginBatch(caption, total);
  for (const TRecord &r : batch) {
    BeginRecord(r.Length);
    if (!job(r) || Cancelled)
      break;
  }
  EndBatch();
}
