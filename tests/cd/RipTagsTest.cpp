// The tags of ripped tracks, read back by TagLib and by ffprobe.
#include <gtest/gtest.h>

#include "CdFixtures.h"
#include "TagReadBack.h"
#include "audio/Sndtools.h"

namespace {
class RipTags : public CdEngineModulesTest {};
} // namespace

TEST_F(RipTags, ARippedTrackCarriesItsNumberAndTheDiscsCdText) {
  if (Tools->EncoderMissing)
    GTEST_SKIP() << "no MP3 encoder library here";
  std::vector<std::pair<QString, TTags>> outputs;
  for (const TOutputFormat to : {TOutputFormat::Wav, TOutputFormat::Mp3, TOutputFormat::Flac}) {
    const QString dest = dir.path() + "/Track02" + OutputKind(to).ext;
    ASSERT_TRUE(Tools->RipTrack(disc.Root() + "Track02.cda", dest, to, {}));
    // The image's sheet: PERFORMER and TITLE for the disc, a TITLE for each track.
    outputs.push_back({dest, {"Song 2", "Test Band", "Test Disc", 2}});
  }
  ExpectTagsReadBack(outputs);
}
