#pragma once
// The audio engine: plays one song at a time and drives the display handed to
// it (PlayerDisplay.h), and runs the audio jobs. Its implementation is split by job:
//   Sndtools.cpp        creation, destruction, the error report
//   SndtoolsPlay.cpp    playback, position, the time texts, the output's reports
//                       and the next song joined without a gap
//   SndtoolsStart.cpp   a song that does not start: why, in words
//   SndtoolsLevels.cpp  the level meters
//   SndtoolsCd.cpp      CD drives and tracks, the preview, ripping
//   SndtoolsBatch.cpp   the batch protocol, its log and the progress display
//   SndtoolsWrite.cpp   the write job: any source into any format
//   SndtoolsVerify.cpp  verified rips: checksums, test and copy, the files beside
//   SndtoolsConvert.cpp the file conversions MP3 to WAV and WAV to MP3
// The files themselves are written through the writers of AudioWriter.h by the
// job of WriteJob.h, which need no widgets and which korvane-convert runs too;
// the engine adds the progress display, Cancel and the error report.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "audio/AudioWriter.h"
#include "audio/BatchLog.h"
#include "audio/PlayerDisplay.h"
#include "platform/audio/AudioLib.h"
#include "settings/RipSettings.h"

class TRipVerify;

enum class TJobSource { File, CdTrack };

// A queued job: source and destination, the source's length in bytes as
// listed, for the batch total (the job itself follows the stream it opens),
// the format written with the encoders' choices, and the job's first log line.
struct aWriteJob {
  QString Source, Dest;
  qint64 Length = 0;
  TJobSource From = TJobSource::File;
  TOutputFormat To = TOutputFormat::Wav;
  TWriteChoices Choices;
  QString Header;
  // The tags the output carries, where the queuer knows them (a rip of a
  // disc whose titles were found); else they are gathered as JobTags says.
  std::optional<TTags> Tags;
};

// What the ripper tells its next CD batch beyond the jobs; the batch clears it.
struct TRipBatchOptions {
  QStringList lines; // what the log says after the settings: where the titles and cover came from
  // The log and CUE sheet may replace files of their names ("Skip those"
  // keeps such files, and the batch then writes neither).
  bool replaceSideFiles = true;
};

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
  TPlayerDisplay Display; // what playback writes; set by the composition root

  // Why a song file did not start.
  enum class TStartFailure {
    None,
    NotFound,     // no such file
    Unreadable,   // there, but cannot be opened
    NotSupported, // no audio this player knows
    Damaged,      // says it is audio of a known kind, but does not decode
    Output,       // the file is fine; the output refused (the library's code tells)
  };
  struct TStartResult {
    TStartFailure Failure = TStartFailure::None;
    int Code = 0; // the library's code
    explicit operator bool() const { return Failure == TStartFailure::None; }
  };
  // Starts a song as PlayFile does, and on failure shows the idle display and
  // tells Stopped, with no box: the queue passes over what it cannot play.
  TStartResult StartFile(const QString &fileName, const QString &caption);
  // StartFile, a failure shown in the "Process Error" box with what went
  // wrong in words and the file's path below (SndtoolsStart.cpp).
  void PlayFile(const QString &fileName, const QString &caption);
  // The reason in words ("file not found"); for an output failure the
  // library's error name, empty where the short table has none.
  static QString StartFailureText(const TStartResult &result);
  // What a failed start with the library's `code` was, for the file.
  static TStartResult StartResultOf(const QString &fileName, int code);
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
  // Rips: a track file to a file of any format (the ripper's own entry), and
  // the two the WAV and MP3 radio buttons name. A track job is true when the
  // track was read to its end and written; the log tells how the read went.
  void AddCdJob(const QString &source, const QString &dest, qint64 length, TOutputFormat to,
                const TWriteChoices &choices, std::optional<TTags> tags = std::nullopt);
  TRipBatchOptions RipOptions; // for the next CD batch
  // What the last CD batch that ripped every track comes to, for the box the
  // ripper shows after it: each track's verdict, the folder, the log's name.
  // Empty after a batch that stopped early.
  QStringList RipSummary;
  QStringList RippedFiles; // the files the last CD batch wrote whole, in order
  void AddCdToWavJob(const QString &source, const QString &dest, qint64 length) {
    AddCdJob(source, dest, length, TOutputFormat::Wav, {});
  }
  void AddCdToMp3Job(const QString &source, const QString &dest, qint64 length, int bitRate,
                     bool crc, bool original, bool isPrivate) {
    AddCdJob(source, dest, length, TOutputFormat::Mp3, {{bitRate, crc, original, isPrivate}});
  }
  // A CD batch is a verified rip (SndtoolsVerify.cpp): the read offset and
  // test and copy as stored, each track's checksums in its log lines, and
  // after the last one the database's verdicts and the log and CUE sheet
  // beside the rip.
  void RunCdJobs();
  // The read offset and test and copy as stored (defaults without a store).
  TRipSettings RipSettings() const;
  void RunCdToWavJobs() { RunCdJobs(); }
  void RunCdToMp3Jobs() { RunCdJobs(); }
  bool RipTrack(const QString &source, const QString &dest, TOutputFormat to,
                const TWriteChoices &choices);
  bool RipTrackToWav(const QString &source, const QString &dest) {
    return RipTrack(source, dest, TOutputFormat::Wav, {});
  }
  bool RipTrackToMp3(const QString &source, const QString &dest, int bitRate, bool crc,
                     bool original, bool isPrivate) {
    return RipTrack(source, dest, TOutputFormat::Mp3, {{bitRate, crc, original, isPrivate}});
  }
  // The log line telling how a track's read went.
  static QString ReadStatusText(const CdAudio::TReadStatus &status);

  // Shows the "Process Error" box with the error's name; stops playback and
  // the display timers, reports ErrorReported (the queue halts), and cancels a
  // running job.
  void ReportError(const QString &errorName);
  // During a rip the box names the track too: "Track 02: Writing FLAC".
  void ReportError(TWriteError error) { JobFailed(error, {}); }
  // The same for a write job's file, its cause (the system's reason) logged first.
  // The error report of a failed job; cause, what the system said, is logged
  // and, for a rip, named in the box after the step ("Writing FLAC: No space
  // left on device").
  void JobFailed(TWriteError error, const QString &cause);

  // --- the write jobs (SndtoolsWrite.cpp) and their batch (SndtoolsBatch.cpp) ---
  std::vector<aWriteJob> Jobs; // queued for the next batch, in order
  // Bytes of the running batch: the sum of its records' lengths; written so far.
  qint64 JobsTotal = 0, JobsDone = 0;
  // The running or last batch's log, which the progress window shows.
  TBatchLog BatchLog;
  // Measures the albums' songs (each list one album) and writes their
  // ReplayGain tags, in the progress window with Cancel; the files it could
  // not measure or tag are listed in its log and named in one box at the end.
  // Cancel stops at the next song: what was written stays, nothing is half
  // written.
  void ScanLoudness(const std::vector<QStringList> &albums);
  // A finished rip's tracks measured as one album and tagged; said in the log.
  void TagRipLoudness(const QStringList &tracks);
  void Log(const QString &line);
  void Log(const QStringList &lines);
  void AddJob(aWriteJob job) { Jobs.push_back(std::move(job)); }
  // Runs every queued record under the progress window and empties the list:
  // the caption, the batch's total and counters cleared, then each record's
  // job in order until one returns false or leaves Cancelled set (any error
  // report sets it). RunJobs runs WriteJob; RunBatch is the protocol alone.
  void RunJobs(const QString &caption);
  void RunBatch(const QString &caption, const std::function<bool(const aWriteJob &)> &job);
  // One job under the progress display: its log lines, the source opened as a
  // decode stream and written block by block, JobsDone and BlockDone after
  // each, and the completion line. False, with the report made, when the
  // source cannot be opened, dest cannot be created or is the source, the
  // writer fails, or Cancelled stops it (a stopped file is finished as a
  // shorter one; an MP3 logs its completion line even so).
  bool WriteJob(const aWriteJob &job);
  // The tags a job's output carries: the library's record of the source, then
  // the source file's own tags or the CD track's number.
  static TTags JobTags(const aWriteJob &job);
  // "-- Importing CD Track to MP3 --", "-- Converting WAV file to MP3 --".
  static QString JobHeader(TJobSource from, const QString &sourceName, TOutputFormat to);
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

  // --- the MP3 encoder ---
  bool EncoderMissing = false; // the library or one of its entry points is missing
  void LoadEncoder();

  // --- file conversion (SndtoolsConvert.cpp) ---
  // Decoded length of a file in bytes; 0, after "MP3 Length Error", when it
  // cannot be opened.
  qint64 GetFileLength(const QString &fileName);
  // A file to a file of any format; sourceName is what the log calls the
  // source ("WAV").
  void AddFileJob(const QString &source, const QString &dest, qint64 length,
                  const QString &sourceName, TOutputFormat to, const TWriteChoices &choices);
  void RunFileJobs();
  bool ConvertFile(const QString &source, const QString &dest, const QString &sourceName,
                   TOutputFormat to, const TWriteChoices &choices);
  // The two converters the menu offers.
  void AddMp3ToWavJob(const QString &source, const QString &dest, qint64 length) {
    AddFileJob(source, dest, length, "MP3", TOutputFormat::Wav, {});
  }
  void RunMp3ToWavJobs() { RunFileJobs(); }
  bool ConvertMp3ToWavFile(const QString &source, const QString &dest) {
    return ConvertFile(source, dest, "MP3", TOutputFormat::Wav, {});
  }
  void AddWavToMp3Job(const QString &source, const QString &dest, qint64 length, int bitRate,
                      bool crc, bool original, bool priv) {
    AddFileJob(source, dest, length, "WAV", TOutputFormat::Mp3, {{bitRate, crc, original, priv}});
  }
  void RunWavToMp3Jobs() { RunFileJobs(); }
  bool ConvertWavToMp3File(const QString &source, const QString &dest, int bitRate, bool crc,
                           bool original, bool priv) {
    return ConvertFile(source, dest, "WAV", TOutputFormat::Mp3, {{bitRate, crc, original, priv}});
  }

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
  // An error was reported; its box is about to show.
  void ErrorReported();
  // A batch has ended and its progress window closed.
  void BatchEnded();

private:
  int ripTrack_ = 0; // the number of the track the running rip job reads; 0 outside one
  // --- verified rips (SndtoolsVerify.cpp) ---
  TRipSettings ripSettings_;         // of the running batch
  std::unique_ptr<TRipVerify> rip_;  // the running CD batch's record; null outside one
  bool summed_ = false;              // the record sums the track being read, CRC32 too
  // The track's decode stream, read with the batch's offset; summed by the
  // record when it knows the track.
  AudioLib::Handle OpenCdTrack(const aWriteJob &job);
  quint32 RippedCrc32(); // the CRC32 of the track the record summed
  // With test and copy, the read before the copy; false, after a report, when
  // it fails or is cancelled.
  bool TestRead(const aWriteJob &job);
  // The writer, feeding the record as it writes.
  std::unique_ptr<TAudioWriter> VerifyingWriter(std::unique_ptr<TAudioWriter> writer,
                                                const aWriteJob &job);
  // Logs the track's checksums; false, after a report, when test and copy differ.
  bool TrackChecked();
  void FinishVerifiedRip(const QString &folder, bool replaceSideFiles);
  void CollectCdDrives();
  // Logs how a track stream's read went; false, after a report, when it failed.
  // testRead: the read before the copy, which only a failure logs.
  bool TrackReadDone(AudioLib::Handle stream, bool testRead = false);
  void BeginBatch(const QString &caption, qint64 total);
  void BeginRecord(qint64 length);
  void EndBatch();
  QElapsedTimer pumped_, shown_;    // since BlockDone last pumped, showed
  // Reports a failed start by the code the library gave, if the short table names it.
  void ReportStartFailure(int code);
  int barShift_ = 0;
  bool inLevelTick_ = false;
  // --- playback events and the next song (SndtoolsPlay.cpp) ---
  void InitPlayback(); // the output's reports reach OnAudioEvent
  void OnAudioEvent(int event, AudioLib::Handle from, AudioLib::Handle to);
  void ShowSong(const QString &caption); // length, bar and labels of PlayStream
  void MoveBar(int value); // the engine's own move of the position bar: no seek
  void ShowHalted();       // the ticks stop and the meters empty
  void OpenNextSong();
  void FreeNextSong();
  // Gives a stream opened for playing its song's ReplayGain, as the player's
  // settings ask (SndtoolsGain.cpp).
  void ApplyReplayGain(AudioLib::Handle h, const QString &file);
  QString lastAlbum_; // the album tag of the song started last, for Automatic
  AudioLib::Handle nextStream_ = 0; // linked to follow PlayStream
  QString nextFile_, nextCaption_;
  QTimer nextTimer_; // when to open the next song
};

extern TTools *Tools;
