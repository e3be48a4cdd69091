#pragma once
// The one write job: a decode stream (a file or a CD track) copied into any
// writer, a block of the writer's size at a time. The engine runs it under
// the progress window, korvane-convert on its worker threads, so both write
// the same bytes for the same source and choices.
#include <functional>

#include "audio/AudioWriter.h"
#include "platform/audio/AudioLib.h"

enum class TCopyResult { Completed, Stopped, Failed };

struct TCopyOutcome {
  TCopyResult result = TCopyResult::Completed;
  TWriteError error = TWriteError::None; // the first failure, when Failed
  QString notice; // the writer's Notice(), once it opened
};

// Opens `writer` on dest for the stream's sample format (a FlagNative
// stream's own), reads `stream` to its end into it and finishes the file.
// After each block, afterBlock gets the PCM bytes delivered (as
// ChannelPositionBytes counts them) and says whether to go on; false stops
// before the next block and the file is finished as it stands (Stopped).
// Only what a read delivered is written: a short read neither repeats the
// last block's tail nor runs the progress past its end. A writer that fails
// to open is not finished. The stream stays open for the caller to free.
TCopyOutcome WriteStream(AudioLib::Handle stream, TAudioWriter &writer, const QString &dest,
                         const QString &source, const std::function<bool(qint64 delivered)> &afterBlock);
