// The tags every converted file carries, whichever way it was made (the
// window's converters, korvane-convert), read back by TagLib and by ffprobe.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include "ConvertFixture.h"
#include "TagReadBack.h"
#include "TestHelpers.h"
#include "library/Playlist.h"
#include "platform/tags/TagBlocks.h"

namespace {

class OutputTags : public ConvertTest {
protected:
  // A short WAV carrying tags after its data, as our own outputs do.
  QString TaggedWav(const QString &name, const TTags &tags) {
    TSine sine;
    sine.seconds = 0.2;
    WriteWav(Path(name), sine, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    QByteArray wav = ReadBytes(Path(name)) + TagBlocks::WavChunks(tags);
    qToLittleEndian(quint32(wav.size() - 8), wav.data() + 4);
    WriteBytes(Path(name), wav);
    return Path(name);
  }
  // A short MP3 whose ID3v2 tag comes before its frames.
  QString TaggedMp3(const QString &name, const TTags &tags) {
    TSine sine;
    sine.seconds = 0.2;
    if (!WriteMp3(Path(name), sine))
      ADD_FAILURE() << "no LAME library here";
    WriteBytes(Path(name), TagBlocks::Id3v2(tags) + ReadBytes(Path(name)));
    return Path(name);
  }
  // korvane-convert run from a program folder of its own, whose library is
  // the window's: the command names its outputs from the library beside it.
  int Cli(const QStringList &args) {
    const QString folder = Path("program");
    QDir().mkpath(folder);
    QFile::remove(folder + "/korvane-convert");
    QFile::remove(folder + "/deflist.dat");
    if (!QFile::copy(BuiltProgramDir() + "/korvane-convert", folder + "/korvane-convert") ||
        (QFile::exists(ListMgr->ListFile) && !QFile::copy(ListMgr->ListFile, folder + "/deflist.dat")))
      return -1;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", Path("config"));
    p.setProcessEnvironment(env);
    p.start(folder + "/korvane-convert", args);
    if (!p.waitForFinished(60000))
      return -1;
    if (p.exitCode() != 0)
      ADD_FAILURE() << p.readAllStandardError().toStdString();
    return p.exitCode();
  }
};

} // namespace

// The sources of the table and the tags each output of theirs carries: the
// library's record first, field by field, then the source's own tags.
struct TTagCase {
  QString source;
  TTags want;
};
class OutputTagsTable : public OutputTags {
protected:
  std::vector<TTagCase> cases;
  QStringList sources;
  const char *formats[3] = {"wav", "mp3", "flac"};

  void SetUp() override {
    const TTags wavTags{"Wav Títle", "Wav Artist", "Wav Album", 5};
    const TTags mp3Tags{"Пётр и волк", "東京事変", "Ünïcödé – “quoted”", 12};
    TaggedWav("wavtagged.wav", wavTags);
    TaggedMp3("mp3tagged.mp3", mp3Tags);
    TaggedMp3("named.mp3", mp3Tags);
    Wav("listed.wav", 0.2);
    Wav("plain.wav", 0.2);
    ListMgr->SaveSong(Path("named.mp3"), "Lib Ärtist", "Lib Album", "Lib Title");
    ListMgr->SaveSong(Path("listed.wav"), "Only Artist", "", "Only Title");
    cases = {
        {"wavtagged.wav", wavTags},
        {"mp3tagged.mp3", mp3Tags},
        {"named.mp3", {"Lib Title", "Lib Ärtist", "Lib Album", 12}}, // the file's track number
        {"listed.wav", {"Only Title", "Only Artist", "", 0}},
        {"plain.wav", {}},
    };
    for (const TTagCase &c : cases)
      sources << Path(c.source);
  }
  // Every case's output in folder/FORMAT, read back.
  void ExpectOutputs(const QString &folder) {
    std::vector<std::pair<QString, TTags>> outputs;
    for (const TTagCase &c : cases)
      for (const char *to : formats)
        outputs.push_back(
            {Path(QString("%1/%2/%3.%2").arg(folder, to, QFileInfo(c.source).baseName())), c.want});
    ExpectTagsReadBack(outputs);
  }
};

TEST_F(OutputTagsTable, TheWindowsConvertersCarryTheTags) {
  if (Tools->EncoderMissing)
    GTEST_SKIP() << "no MP3 encoder library here";
  for (const char *to : formats) {
    QDir().mkpath(Path(QString("window/") + to));
    for (const QString &source : sources)
      ASSERT_TRUE(Tools->ConvertFile(
          source, Path(QString("window/%1/%2.%1").arg(to, QFileInfo(source).baseName())), "WAV",
          OutputKindByOption(to)->format, {}));
  }
  ExpectOutputs("window");
}

TEST_F(OutputTagsTable, TheCommandLineCarriesTheTags) {
  if (Tools->EncoderMissing)
    GTEST_SKIP() << "no MP3 encoder library here";
  for (const char *to : formats) {
    QDir().mkpath(Path(QString("cli/") + to));
    ASSERT_EQ(Cli(QStringList{"-q", "--to", to, "-o", Path(QString("cli/") + to)} + sources), 0);
  }
  ExpectOutputs("cli");
}

TEST_F(OutputTags, Mp3ToWavToMp3KeepsEveryTag) {
  if (Tools->EncoderMissing)
    GTEST_SKIP() << "no MP3 encoder library here";
  const TTags tags{"Пётр и волк (Op. 67)", "Прокофьев", "東京 – Ünïcödé", 9};
  TaggedMp3("first.mp3", tags);
  for (const char *folder : {"window", "cli/again"})
    QDir().mkpath(Path(folder));
  ASSERT_TRUE(Tools->ConvertMp3ToWavFile(Path("first.mp3"), Path("window/first.wav")));
  ASSERT_TRUE(Tools->ConvertFile(Path("window/first.wav"), Path("window/again.mp3"), "WAV",
                                 TOutputFormat::Mp3, {}));
  ASSERT_EQ(Cli({"-q", "-o", Path("cli"), Path("first.mp3")}), 0);
  ASSERT_EQ(Cli({"-q", "--to", "mp3", "-o", Path("cli/again"), Path("cli/first.wav")}), 0);
  ExpectTagsReadBack({{Path("window/again.mp3"), tags}, {Path("cli/again/first.mp3"), tags}});
  // The length tag frame still follows the ID3v2 tag, so the length is exact.
  EXPECT_EQ(DecodedBytes(Path("cli/again/first.mp3")), 8820 * 4);
}
