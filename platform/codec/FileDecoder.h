#pragma once
// The decoder for a song file, chosen by the file's content whatever its
// name: the general one for the containers FFmpeg reads, libsndfile's for
// WAV, AIFF and FLAC, mpg123's for MPEG audio.
#include <QString>
#include <memory>

#include "platform/codec/AudioDecoder.h"

// Null when the file cannot be opened or no decoder opens its audio (a FLAC
// of headers only, AAC data that a resync would take for MPEG frames). The
// caller checks first that path is a regular file: a named pipe would wait.
// native: for conversion, the file's own format (TDecoder::Format), where
// its decoder reads one; the general decoder's files stay 16-bit stereo.
std::unique_ptr<TDecoder> OpenFileDecoder(const QString &path, bool native = false);
