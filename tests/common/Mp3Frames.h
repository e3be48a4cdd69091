#pragma once
// Reads the MPEG audio frame headers of an MP3 file's bytes, so tests can see
// what an encoder wrote: bit rate, mode and the header's flag bits.
#include <QByteArray>
#include <vector>

struct TMp3Frame {
  int offset = 0, bytes = 0;
  int kbps = 0, rateHz = 0;
  int mode = 0;            // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
  bool crc = false;        // protected: a 16-bit CRC follows the header
  bool privateBit = false, copyright = false, original = false;
  bool infoTag = false;    // the encoder's "Info"/"Xing" frame, which holds no sound
};

// The chain of MPEG-1 layer III frames from the first one (past any ID3v2
// tag) up to the first byte that does not start a frame.
std::vector<TMp3Frame> Mp3Frames(const QByteArray &mp3);
