// One write job for every way a file is written: a track ripped by the
// ripper, the same samples converted by the window's converter and by
// korvane-convert give the same bytes, format by format.
#include <QFile>
#include <gtest/gtest.h>

#include "CdFixtures.h"
#include "audio/Sndtools.h"
#include "convert/CliConvert.h"
#include "library/LibraryTags.h"

namespace {

class SameBytes : public CdEngineModulesTest {};

TEST_F(SameBytes, TheRipperTheWindowsConverterAndTheCommandLineAgree) {
  if (Tools->EncoderMissing)
    GTEST_SKIP() << "no MP3 encoder library here";
  const QString track = disc.Root() + "Track02.cda", out = dir.path() + "/";
  // The track's own samples as a WAV file: the converters' common source.
  ASSERT_TRUE(Tools->RipTrackToWav(track, out + "source.wav"));
  TWriteChoices choices;
  choices.Mp3 = {192, true, true, false};
  choices.FlacLevel = 8;
  for (const TOutputFormat to : {TOutputFormat::Wav, TOutputFormat::Mp3, TOutputFormat::Flac}) {
    const TOutputKind &kind = OutputKind(to);
    SCOPED_TRACE(kind.name);
    const QString ripped = out + "ripped" + kind.ext, window = out + "window" + kind.ext,
                  cli = out + "cli" + kind.ext;
    ASSERT_TRUE(Tools->RipTrack(track, ripped, to, choices));
    ASSERT_TRUE(Tools->ConvertFile(out + "source.wav", window, "WAV", to, choices));
    CliConvert::TPlanned job;
    job.Source = out + "source.wav";
    job.Dest = cli;
    job.To = to;
    job.Tags = OutputTags(job.Source, false, nullptr); // the track number the rip gave it
    QString why;
    ASSERT_TRUE(CliConvert::ConvertFile(job, choices, cli, [](qint64) { return true; }, &why))
        << why.toStdString();
    const QByteArray bytes = ReadBytes(ripped);
    ASSERT_GT(bytes.size(), 1000);
    EXPECT_TRUE(ReadBytes(window) == bytes);
    EXPECT_TRUE(ReadBytes(cli) == bytes);
  }
  // FLAC is lossless: the track's own samples come back.
  const TStreamOwner flac{AudioLib::StreamCreateFile(out + "ripped.flac", AudioLib::FlagDecode)};
  QByteArray pcm(int(disc.trackBytes[1].size()) + 4096, 0);
  EXPECT_EQ(AudioLib::ChannelReadData(flac.h, pcm.data(), pcm.size()), disc.trackBytes[1].size());
  EXPECT_TRUE(pcm.left(disc.trackBytes[1].size()) == disc.trackBytes[1]);
  EXPECT_TRUE(prompts.BoxCaptions().isEmpty());
}

} // namespace
