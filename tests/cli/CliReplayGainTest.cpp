// korvane-convert --replaygain: songs tagged in place, as albums by folder and
// album tag, and a file it may not change left as it was.
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "ConvertFixture.h"
#include "TestHelpers.h"
#include "platform/base/NativePath.h"
#include "platform/tags/ReplayGainTags.h"

namespace {

struct CliReplayGain : ConvertTest {
  int Run(const QStringList &args, QString *err = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", Path("config"));
    p.setProcessEnvironment(env);
    p.start(BuiltProgramDir() + "/korvane-convert", args);
    if (!p.waitForStarted(5000) || !p.waitForFinished(60000))
      return -1;
    if (err)
      *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitCode();
  }
  QString Song(const QString &name, const QString &synth, const QString &album) {
    const QString wav = Path(name + ".wav"), flac = Path(name + ".flac");
    EXPECT_EQ(QProcess::execute("sox", QString("-q -n -b 16 -r 44100 -c 2 %1 %2").arg(wav, synth).split(' ')), 0);
    QStringList args{"-s", wav, "-o", flac};
    if (!album.isEmpty())
      args << "--tag=ALBUM=" + album;
    EXPECT_EQ(QProcess::execute("flac", args), 0);
    return flac;
  }
};

TEST_F(CliReplayGain, TagsInPlaceAsAlbumsAndFailsAReadOnlyFileLeavingIt) {
  const QString quiet = Song("quiet", "synth 5 sine 440 vol 0.1", "One"),
                loud = Song("loud", "synth 5 sine 440 vol 0.6", "One"),
                alone = Song("alone", "synth 5 sine 440 vol 0.3", "");
  EXPECT_EQ(Run({"--replaygain", quiet, loud, alone}), 0);
  const ReplayGain::TValues q = ReplayGain::Read(NativePath(quiet)),
                            l = ReplayGain::Read(NativePath(loud)),
                            a = ReplayGain::Read(NativePath(alone));
  EXPECT_GT(q.TrackGain, l.TrackGain + 10) << "the quieter song gets more gain";
  EXPECT_DOUBLE_EQ(q.AlbumGain, l.AlbumGain) << "one album, one gain";
  // Measured together, the album is as loud as its louder song: the quiet one
  // falls below the measure's relative gate.
  EXPECT_TRUE(q.AlbumGain >= l.TrackGain - 0.01 && q.AlbumGain < q.TrackGain);
  EXPECT_TRUE(a.HasTrack());
  EXPECT_FALSE(a.HasAlbum()) << "a song without an album tag is no album";

  const QString ro = Song("ro", "synth 2 sine 440 vol 0.2", "");
  QFile::setPermissions(ro, QFile::ReadOwner);
  QFile f(ro);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  QString err;
  EXPECT_EQ(Run({"--replaygain", ro}, &err), 1);
  EXPECT_TRUE(err.contains("ro.flac: is read-only")) << err.toStdString();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  EXPECT_EQ(Run({"--replaygain"}, &err), 2) << "no songs named";
}

} // namespace
