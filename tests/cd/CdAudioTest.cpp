// CD access: drives and disc images, track files and lengths, and the track
// streams that must deliver the disc's samples bit for bit.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CdFixtures.h"
#include "audio/Sndtools.h"
#include "platform/audio/AudioLib.h"
#include "platform/cd/CdAudio.h"
#include "platform/cd/CdSources.h"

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
  EXPECT_EQ(CdAudio::DriveDescription(d + 1), "Disc image gone.cue (missing or unreadable)");
  EXPECT_EQ(CdAudio::DriveDescription(d + 2),
            "Disc image garbage.cue (line 1: TRACK before any FILE)");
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
      {"Track01.cda", ErrFileOpen},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(StreamCreateCdTrack(c.trackFile, FlagDecode), 0u) << c.trackFile.toStdString();
    EXPECT_EQ(LastError(), c.error) << c.trackFile.toStdString();
  }
  EXPECT_FALSE(CdTrackStatus(0, nullptr));
}

// The shapes real sheets come in are listed and read exactly; a sheet that
// breaks a rule is listed with the reason and no tracks.
TEST_F(CdAudioTest, ImageShapesListTheirTracksOrSayWhyNot) {
  const QByteArray a = CdSamples(100, 4), b = CdSamples(60, 5);
  const int second = 75 * 2352; // 00:01:00
  struct File {
    QString name;
    QByteArray bytes;
  };
  struct Row {
    const char *name;
    QByteArray sheet;
    std::vector<File> files;
    QString reason; // empty where the image is listed
    std::vector<QByteArray> tracks; // the listed tracks' samples, numbered from `first`
    int first = 1;
  } rows[] = {
      {"one file a track, a WAVE among them, the pre-gap in the file before",
       "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 00 00:01:00\nFILE \"b side.bin\" BINARY\n    INDEX 01 00:00:00\n",
       {{"a.wav", WavOf(a)}, {"b side.bin", b}},
       "",
       {a, b}},
      {"a byte-order mark and CR LF",
       "\xEF\xBB\xBF" "FILE \"a.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
       "  TRACK 02 AUDIO\r\n    INDEX 01 00:01:00\r\n",
       {{"a.bin", a}},
       "",
       {a.left(second), a.mid(second)}},
      {"a PREGAP that no file holds, read as silence at the end of the track before",
       "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    PREGAP 00:01:00\n    INDEX 01 00:01:00\n",
       {{"a.bin", a}},
       "",
       {a.left(second) + QByteArray(second, '\0'), a.mid(second)}},
      {"a data track of 2048-byte sectors before the audio",
       "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n",
       {{"game.bin", QByteArray(10 * 2048, '\x5A') + b}},
       "",
       {b},
       2},
      {"decreasing track numbers",
       "FILE \"a.bin\" BINARY\n  TRACK 85 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 01 AUDIO\n    INDEX 01 00:00:30\n",
       {{"a.bin", a}},
       "line 4: TRACK 01 follows TRACK 85",
       {}},
      {"a BIN shorter than its sheet",
       "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n",
       {{"a.bin", a}},
       "line 5: INDEX 01 lies past the end of a.bin",
       {}},
  };
  QStringList cues;
  for (size_t i = 0; i < std::size(rows); ++i) {
    const QString folder = dir.path() + QString("/shape%1").arg(i);
    QDir().mkpath(folder);
    for (const File &f : rows[i].files)
      WriteBytes(folder + "/" + f.name, f.bytes);
    WriteBytes(folder + "/image.cue", rows[i].sheet);
    cues << folder + "/image.cue";
  }
  Scan(cues);
  const int first = FirstImageDrive(int(cues.size()));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row &row = rows[i];
    SCOPED_TRACE(row.name);
    const int d = first + int(i);
    const QString root = CdAudio::DriveRoot(d);
    EXPECT_EQ(CdAudio::DriveDescription(d),
              "Disc image image.cue" + (row.reason.isEmpty() ? "" : " (" + row.reason + ")"));
    const QStringList files = CdAudio::TrackFiles(root);
    ASSERT_EQ(size_t(files.size()), row.tracks.size());
    for (size_t t = 0; t < row.tracks.size(); ++t) {
      EXPECT_EQ(files[int(t)],
                root + QString("Track%1.cda").arg(row.first + int(t), 2, 10, QChar('0')));
      EXPECT_EQ(CdAudio::TrackLengthBytes(d, int(t)), row.tracks[t].size());
      const Handle h = StreamCreateCdTrack(files[int(t)], FlagDecode);
      ASSERT_NE(h, 0u) << LastError();
      const TRead r = ReadAll(h);
      EXPECT_TRUE(r.bytes == row.tracks[t]) << files[int(t)].toStdString() << ": " << r.bytes.size();
      EXPECT_TRUE(r.status.whole);
      EXPECT_EQ(r.status.unverifiedSectors, 0);
      StreamFree(h);
    }
  }
}

// What the BIN no longer holds is never made up: the stream ends at the cut,
// and the sectors after it count as unverified.
TEST_F(CdAudioTest, AnImageCutAfterItsListingEndsAtTheCut) {
  Scan({disc.cue});
  ASSERT_EQ(CdAudio::TrackFiles(disc.Root()).size(), 2);
  disc.TruncateBin(140); // 10 sectors before the first track ends
  EXPECT_EQ(CdAudio::TrackLengthBytes(FirstImageDrive(1), 0), 150 * 2352) << "as listed";
  const Handle h = StreamCreateCdTrack(disc.Root() + "Track01.cda", FlagDecode);
  ASSERT_NE(h, 0u) << LastError();
  const TRead r = ReadAll(h);
  EXPECT_TRUE(r.bytes == disc.trackBytes[0].left(140 * 2352)) << r.bytes.size();
  EXPECT_FALSE(r.status.whole);
  EXPECT_EQ(r.status.unverifiedSectors, 10);

  // A move into a sector that is gone fails and leaves the stream where it was.
  ASSERT_TRUE(ChannelSetPosition(h, 0));
  EXPECT_FALSE(ChannelSetPosition(h, (145 * 588 + 7) * 4));
  EXPECT_EQ(ChannelPositionBytes(h), 0);
  const TRead again = ReadAll(h);
  EXPECT_TRUE(again.bytes == r.bytes);
  EXPECT_EQ(again.status.unverifiedSectors, 10);
  StreamFree(h);

  const Handle gone = StreamCreateCdTrack(disc.Root() + "Track02.cda", FlagDecode);
  ASSERT_NE(gone, 0u) << LastError();
  EXPECT_EQ(ReadAll(gone).status.unverifiedSectors, 225);
  StreamFree(gone);
}

// A drive's table comes from libcdio; read from the same image by libcdio's
// own image driver, it must be the table our reader makes of the sheet.
TEST_F(CdAudioTest, TheTableOfContentsIsTheSameFromLibcdioAndFromTheSheet) {
  Scan({disc.cue});
  const std::optional<CdAudio::TToc> ours = CdAudio::DiscToc(disc.Root());
  ASSERT_TRUE(ours);
  const std::vector<CdAudio::TTocTrack> tracks = {
      {1, true, 0, 150, 0, "GBAAA0000001", {"Song 1", ""}},
      {2, true, 150, 225, 0, "GBAAA0000002", {"Song 2", ""}},
      {3, false, 375, 40, 0, "", {}},
  };
  EXPECT_EQ(ours->tracks, tracks);
  EXPECT_EQ(ours->leadOut, 415);
  EXPECT_EQ(ours->catalog, "0614427902828");
  EXPECT_EQ(ours->text, (CdAudio::TCdText{"Test Disc", "Test Band"}));
  const std::optional<CdAudio::TToc> libcdio = CdAudio::CdioToc(disc.cue, true, true);
  ASSERT_TRUE(libcdio);
  EXPECT_EQ(*libcdio, *ours);
  // A listing leaves out the codes, which a drive reads slowly.
  const std::optional<CdAudio::TToc> listing = CdAudio::CdioToc(disc.cue, false, true);
  ASSERT_TRUE(listing);
  EXPECT_TRUE(listing->catalog.isEmpty());
  EXPECT_EQ(listing->tracks[0].isrc, "");
  EXPECT_EQ(listing->tracks[0].text.title, "Song 1");
  EXPECT_FALSE(CdAudio::DiscToc(dir.path() + "/gone.cue/"));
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
