// The engine's CD side: drives and tracks as the ripper lists them, and the
// preview.
#include <QLabel>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "CdFixtures.h"
#include "TestHelpers.h"
#include "audio/Sndtools.h"

namespace {

using CdEngine = CdEngineModulesTest;

TEST_F(CdEngine, ListsDrivesTracksAndLengths) {
  ASSERT_GE(drive, 0);
  EXPECT_TRUE(Tools->GetCdDrives().endsWith("Disc image disc.cue\r\n"));
  EXPECT_EQ(Tools->GetCdDrives().count("\r\n"), drive + 1);
  const QString root = disc.Root();
  EXPECT_EQ(Tools->GetCdTracks(drive), root + "Track01.cda\r\n" + root + "Track02.cda\r\n");
  EXPECT_EQ(Tools->CdTracks.size(), 2);
  EXPECT_EQ(Tools->GetCdTrackLength(drive, 0), 150 * 2352);
  EXPECT_EQ(Tools->GetCdTrackLength(drive, 1), 225 * 2352);
  EXPECT_EQ(Tools->GetCdTracks(drive + 1), "");
  EXPECT_TRUE(Tools->CdTracks.isEmpty());
}

TEST_F(CdEngine, ThePreviewPlaysAndLeavesTheDisplayAlone) {
  Tools->PlayCdTrack(disc.Root() + "Track02.cda");
  EXPECT_TRUE(Tools->IsPlaying());
  EXPECT_TRUE(WaitFor(2000, [] { return AudioLib::ChannelPositionBytes(Tools->PlayStream) > 0; }));
  EXPECT_EQ(Tools->Display.File->text(), "");
  EXPECT_EQ(Tools->Display.Length->text(), "");
  EXPECT_FALSE(Tools->Display.PlayTimer->isActive());
  EXPECT_FALSE(Tools->Display.VisTimer->isActive());
  EXPECT_TRUE(prompts.shown.empty());

  struct Case {
    QString trackFile, name;
  } cases[] = {
      {disc.Root() + "Track03.cda", "BASS_ERROR_NOTAVAIL"},
      {disc.Root() + "Track07.cda", "BASS_ERROR_FILEOPEN"},
  };
  for (const Case &c : cases) {
    prompts.shown.clear();
    Tools->PlayCdTrack(c.trackFile);
    EXPECT_FALSE(Tools->IsPlaying());
    ASSERT_EQ(prompts.BoxCaptions(), QStringList{"Process Error"});
    EXPECT_EQ(prompts.shown[0].text,
              "There was an error in the process. Error Code: \r\n" + c.name);
  }
}

} // namespace
