// CD access: drives and disc images, track files and lengths, and the track
// streams that must deliver the disc's samples bit for bit.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CdFixtures.h"
#include "audio/Sndtools.h"
#include "platform/AudioLib.h"
#include "platform/CdAudio.h"

using namespace AudioLib;

namespace {

class CdAudioTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  // Two audio tracks of 2 and 3 seconds, then a data track.
  TDiscImage disc{dir.path(), "disc", {{150}, {225}, {40, false}}};

  void Scan(const QStringList &cues) {
    const TCdImagesEnv env(cues);
    CdAudio::ScanDrives();
  }
  struct TRead {
    QByteArray bytes;
    CdAudio::TReadStatus status;
  };
  static TRead ReadAll(Handle h) {
    TRead r;
    QByteArray block(10000, '\0'); // not a whole number of sectors
    while (ChannelState(h) == StatePlaying) {
      const qint64 n = ChannelReadData(h, block.data(), block.size());
      if (n <= 0)
        break;
      r.bytes += block.left(int(n));
    }
    EXPECT_TRUE(CdTrackStatus(h, &r.status));
    return r;
  }
};

TEST_F(CdAudioTest, ImagesAreDrivesAfterTheDevicesAndListTheirAudioTracks) {
  const QString gone = dir.path() + "/gone.cue", garbage = dir.path() + "/garbage.cue";
  QFile f(garbage);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("TRACK 99 NONSENSE\n\xff\xfe INDEX 01 99:99:99\nFILE \"nowhere.bin\" WAVE\n");
  f.close();
  Scan({disc.cue, gone, garbage});
  const int d = FirstImageDrive(3);
  ASSERT_GE(d, 0);
  EXPECT_EQ(CdAudio::DriveDescription(d), "Disc image disc.cue");
  EXPECT_EQ(CdAudio::DriveDescription(d + 1), "Disc image gone.cue (missing or damaged)");
  EXPECT_EQ(CdAudio::DriveDescription(d + 2), "Disc image garbage.cue (missing or damaged)");
  EXPECT_FALSE(CdAudio::DriveDescription(d + 3)) << "none past the last drive";
  EXPECT_EQ(CdAudio::DriveRoot(d), disc.Root());
  EXPECT_EQ(CdAudio::DriveRoot(d + 3), "");

  EXPECT_EQ(CdAudio::TrackFiles(disc.Root()),
            QStringList({disc.Root() + "Track01.cda", disc.Root() + "Track02.cda"}))
      << "the data track is not listed";
  EXPECT_EQ(CdAudio::TrackLengthBytes(d, 0), 150 * 2352);
  EXPECT_EQ(CdAudio::TrackLengthBytes(d, 1), 225 * 2352);
  EXPECT_EQ(CdAudio::TrackLengthBytes(d, 2), 0);
  for (int broken : {d + 1, d + 2}) {
    EXPECT_TRUE(CdAudio::TrackFiles(CdAudio::DriveRoot(broken)).isEmpty());
    EXPECT_EQ(CdAudio::TrackLengthBytes(broken, 0), 0);
  }

  Scan({});
  EXPECT_EQ(FirstImageDrive(0), d) << "without the variable only the devices are listed";
}

TEST_F(CdAudioTest, TrackStreamsDeliverTheImagesSamplesExactly) {
  for (quint32 flags : {FlagDecode, FlagCdPreview | FlagDecode}) {
    for (int t = 0; t < 2; ++t) {
      SCOPED_TRACE(QString("flags %1, track %2").arg(flags, 0, 16).arg(t + 1).toStdString());
      const Handle h = StreamCreateCdTrack(disc.Root() + QString("Track0%1.cda").arg(t + 1), flags);
      ASSERT_NE(h, 0u) << LastError();
      EXPECT_EQ(ChannelLengthBytes(h), disc.trackBytes[size_t(t)].size());
      const TRead r = ReadAll(h);
      EXPECT_TRUE(r.bytes == disc.trackBytes[size_t(t)]) << r.bytes.size();
      EXPECT_TRUE(r.status.whole);
      EXPECT_EQ(r.status.crc32, Crc32(disc.trackBytes[size_t(t)]));
      EXPECT_EQ(r.status.unverifiedSectors, 0);

      // Into the middle of a sector, and back to the start.
      const qint64 at = 588 * 100 + 37;
      ASSERT_TRUE(ChannelSetPosition(h, at * 4));
      QByteArray some(4000, '\0');
      ASSERT_EQ(ChannelReadData(h, some.data(), some.size()), some.size());
      EXPECT_TRUE(some == disc.trackBytes[size_t(t)].mid(int(at * 4), some.size()));
      EXPECT_FALSE(ReadAll(h).status.whole) << "a checksum from the middle is of no track";
      ASSERT_TRUE(ChannelSetPosition(h, 0));
      const TRead again = ReadAll(h);
      EXPECT_TRUE(again.bytes == disc.trackBytes[size_t(t)]);
      EXPECT_TRUE(again.status.whole);
      EXPECT_EQ(again.status.crc32, r.status.crc32);
      StreamFree(h);
    }
  }
}

TEST_F(CdAudioTest, WhatCannotBeOpenedSaysWhy) {
  const QString root = disc.Root();
  struct Case {
    QString trackFile;
    int error;
  } cases[] = {
      {root + "Track03.cda", ErrNotAvail}, // the data track
      {root + "Track09.cda", ErrFileOpen},
      {root + "Track1.cda", ErrFileOpen},
      {root + "notes.txt", ErrFileOpen},
      {dir.path() + "/gone.cue/Track01.cda", ErrFileOpen},
      {dir.path() + "/Track01.cda", ErrFileOpen},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(StreamCreateCdTrack(c.trackFile, FlagDecode), 0u) << c.trackFile.toStdString();
    EXPECT_EQ(LastError(), c.error) << c.trackFile.toStdString();
  }
  EXPECT_FALSE(CdTrackStatus(0, nullptr));
}

TEST_F(CdAudioTest, ADamagedImageIsReadButNotVerified) {
  // The BIN ends 10 sectors before the first track does.
  disc.TruncateBin(140);
  const Handle h = StreamCreateCdTrack(disc.Root() + "Track01.cda", FlagDecode);
  ASSERT_NE(h, 0u) << LastError();
  const TRead r = ReadAll(h);
  EXPECT_GT(r.status.unverifiedSectors, 0);
  EXPECT_TRUE(TTools::ReadStatusText(r.status).contains("COULD NOT BE VERIFIED"))
      << TTools::ReadStatusText(r.status).toStdString();
  StreamFree(h);
}

TEST(CdReadStatusText, SaysInWordsWhatTheReadNeeded) {
  struct Case {
    qint64 reread, unverified;
    quint32 crc;
    const char *text;
  } cases[] = {
      {0, 0, 0xABCD, " Read: 0 sectors re-read, every sector verified. Copy CRC32: 0000ABCD"},
      {1, 0, 0xDEADBEEF, " Read: 1 sector re-read, every sector verified. Copy CRC32: DEADBEEF"},
      {3, 1, 0x12345678,
       " Read: 3 sectors re-read, 1 sector COULD NOT BE VERIFIED: this copy may differ from the "
       "disc. Copy CRC32: 12345678"},
  };
  for (const Case &c : cases) {
    CdAudio::TReadStatus s;
    s.rereadSectors = c.reread;
    s.unverifiedSectors = c.unverified;
    s.crc32 = c.crc;
    EXPECT_EQ(TTools::ReadStatusText(s), c.text);
  }
}

} // namespace
