#pragma once
// The WAV files the program writes: a 44-byte RIFF header for 16-bit stereo
// PCM at 44100 Hz, the decoded data as the audio library delivers them, and
// the two size fields patched once the data stop. No widgets: any thread may
// write a file, one writer per file.
#include <QFile>
#include <QString>
#include <functional>

#include "platform/AudioLib.h"

class TWavWriter {
public:
  static constexpr int HeaderBytes = 44;
  static constexpr qint64 BlockBytes = 40960; // read and written per block

  ~TWavWriter();
  // Creates (or truncates) path and writes the header with both sizes 0. False
  // when the file cannot be created, or when it is the file `source` names:
  // the source is never opened for writing.
  bool Create(const QString &path, const QString &source = QString());
  // False on a short write (a full disk): the file keeps what was written.
  bool Append(const void *data, qint64 bytes);
  // Patches both size fields for the data written so far and closes, so even a
  // file cut short by a cancel or a full disk is a valid, shorter WAV. False
  // when the data or the patch did not reach the file.
  bool Finish();
  // Why the file could not be created or written, as the system says it
  // ("No space left on device"); empty while nothing failed.
  QString ErrorText() const { return error_; }

private:
  bool Failed();
  QFile file_;
  bool failed_ = false;
  QString error_;
};

enum class TCopyResult { Completed, Stopped, WriteFailed };

// Reads the decode stream to its end into `wav`, one block of up to BlockBytes
// at a time. After each block, `afterBlock` gets the bytes delivered and says
// whether to go on; false stops before the next block. The stream stays open
// and the file unfinished: the caller frees the one and finishes the other.
TCopyResult CopyStreamToWav(AudioLib::Handle stream, TWavWriter &wav,
                            const std::function<bool(qint64 delivered)> &afterBlock);
