// The tags of our outputs: where they come from, and the bytes that carry
// them, read back as TagLib and ffmpeg read them.
#include <QMap>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <map>
#include <sndfile.h>

#include "AudioFixtures.h"
#include "ConvertFixture.h"
#include "TagReadBack.h"
#include "platform/audio/AudioLib.h"
#include "platform/tags/TagBlocks.h"
#include "platform/tags/Tags.h"

namespace {

class TMapSource : public TTagSource {
public:
  explicit TMapSource(std::map<QString, TTags> tags) : tags_(std::move(tags)) {}
  TTags TagsOf(const QString &source) const override {
    const auto it = tags_.find(source);
    return it == tags_.end() ? TTags{} : it->second;
  }

private:
  std::map<QString, TTags> tags_;
};

// The frames of an ID3v2.3 tag: id -> body (encoding byte and text).
QMap<QByteArray, QByteArray> Id3Frames(const QByteArray &tag) {
  QMap<QByteArray, QByteArray> frames;
  if (!tag.startsWith("ID3\x03"))
    return frames;
  const uchar *s = reinterpret_cast<const uchar *>(tag.constData()) + 6;
  const int size = (s[0] << 21) | (s[1] << 14) | (s[2] << 7) | s[3]; // syncsafe
  for (int at = 10; at + 10 <= 10 + size && tag[at] != '\0';) {
    const int body = int(qFromBigEndian<quint32>(tag.constData() + at + 4));
    frames[tag.mid(at, 4)] = tag.mid(at + 10, body);
    at += 10 + body;
  }
  return frames;
}

// The RIFF chunks after the form type, as ids; "<bad>" where a size runs past the end.
QList<QByteArray> RiffChunks(const QByteArray &wav) {
  QList<QByteArray> ids;
  for (qint64 at = 12; at < wav.size();) {
    const qint64 size = qFromLittleEndian<quint32>(wav.constData() + at + 4);
    if (at + 8 + size > wav.size())
      return ids << "<bad>";
    ids << wav.mid(int(at), 4);
    at += 8 + size + (size % 2);
  }
  return ids;
}

const TTags kTagCases[] = {
    {"Café del Mar", "Björk", "Homogenic", 3},             // Latin-1 throughout
    {"Пётр и волк", "東京事変", "Ünïcödé – “quoted”", 12}, // beyond Latin-1
    {"Odd!", "Five5", "", 0},                                // odd lengths, no album, no track
};

class TagFiles : public ::testing::Test {
protected:
  QTemporaryDir dir;
  QString Path(const QString &name) const { return dir.path() + "/" + name; }
};

} // namespace

TEST(TagSources, EachFieldComesFromTheFirstSourceThatHasIt) {
  const TMapSource library({{"/m/lib.mp3", {"Lib Title", "Lib Artist", "Lib Album", 0}},
                            {"/m/half.mp3", {"Half", "", "", 0}}});
  const TMapSource file({{"/m/lib.mp3", {"File Title", "File Artist", "File Album", 4}},
                         {"/m/half.mp3", {" ", "  File Artist ", "File Album", 0}},
                         {"/m/own.wav", {"Own", "Own Artist", "Own Album", 7}}});
  const TMapSource cdText({{"/cd/Track02.cda", {"Cd Title", "Cd Artist", "Cd Album", 2}},
                           {"/m/half.mp3", {"Cd", "Cd", "Cd", 9}}});
  const struct {
    QString source;
    TTags want;
  } cases[] = {
      {"/m/lib.mp3", {"Lib Title", "Lib Artist", "Lib Album", 4}}, // the file's track number
      {"/m/half.mp3", {"Half", "File Artist", "File Album", 9}},
      {"/m/own.wav", {"Own", "Own Artist", "Own Album", 7}},
      {"/cd/Track02.cda", {"Cd Title", "Cd Artist", "Cd Album", 2}},
      {"/m/none.wav", {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ResolveTags(c.source, {&library, nullptr, &file, &cdText}), c.want)
        << c.source.toStdString();
}

TEST(TagBlocks, Id3TextIsLatin1WhereItFitsAndUtf16WithAByteOrderMarkWhereNot) {
  const QMap<QByteArray, QByteArray> latin = Id3Frames(TagBlocks::Id3v2(kTagCases[0]));
  EXPECT_EQ(latin["TIT2"], QByteArray("\0", 1) + QString("Café del Mar").toLatin1());
  EXPECT_EQ(latin["TPE1"], QByteArray("\0", 1) + QString("Björk").toLatin1());
  EXPECT_EQ(latin["TRCK"], QByteArray("\0" "3", 2));

  const QString title = kTagCases[1].Title;
  const QMap<QByteArray, QByteArray> wide = Id3Frames(TagBlocks::Id3v2(kTagCases[1]));
  EXPECT_EQ(wide["TIT2"], QByteArray("\x01\xFF\xFE", 3) +
                              QByteArray(reinterpret_cast<const char *>(title.utf16()),
                                         int(title.size() * 2)));
  EXPECT_EQ(wide.keys(), (QList<QByteArray>{"TALB", "TIT2", "TPE1", "TRCK"}));

  EXPECT_EQ(Id3Frames(TagBlocks::Id3v2(kTagCases[2])).keys(), (QList<QByteArray>{"TIT2", "TPE1"}));
  EXPECT_TRUE(TagBlocks::Id3v2({}).isEmpty());
  EXPECT_TRUE(TagBlocks::WavChunks({}).isEmpty());
}

TEST_F(TagFiles, AnMp3WithTheTagAheadOfItsFramesReadsBackAndKeepsItsExactLength) {
  TSine sine;
  ASSERT_TRUE(WriteMp3(Path("plain.mp3"), sine));
  const QByteArray plain = ReadBytes(Path("plain.mp3"));
  ASSERT_EQ(DecodedBytes(Path("plain.mp3")), 176400) << "the length tag frame is the first frame";
  for (const TTags &tags : kTagCases) {
    SCOPED_TRACE(tags.Title.toStdString());
    WriteBytes(Path("tagged.mp3"), TagBlocks::Id3v2(tags) + plain);
    EXPECT_EQ(TagLibTags(Path("tagged.mp3")), tags);
    EXPECT_EQ(FfprobeTags(Path("tagged.mp3")), tags);
    EXPECT_EQ(DecodedBytes(Path("tagged.mp3")), 176400);
  }
}

TEST_F(TagFiles, WavChunksAfterTheDataReadBackAndLeaveTheAudioAsItWas) {
  TSine sine;
  sine.seconds = 0.1;
  WriteWav(Path("plain.wav"), sine, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const QByteArray plain = ReadBytes(Path("plain.wav"));
  ASSERT_EQ(RiffChunks(plain), (QList<QByteArray>{"fmt ", "data"}));
  for (const TTags &tags : kTagCases) {
    SCOPED_TRACE(tags.Title.toStdString());
    QByteArray wav = plain + TagBlocks::WavChunks(tags);
    qToLittleEndian(quint32(wav.size() - 8), wav.data() + 4);
    WriteBytes(Path("tagged.wav"), wav);
    EXPECT_EQ(RiffChunks(wav), (QList<QByteArray>{"fmt ", "data", "LIST", "id3 "}));
    EXPECT_EQ(TagLibTags(Path("tagged.wav")), tags);
    EXPECT_EQ(WavInfoTags(Path("tagged.wav")), tags);
    EXPECT_EQ(FfprobeTags(Path("tagged.wav")), tags);
    EXPECT_EQ(DecodedBytes(Path("tagged.wav")), 4410 * 4) << "the tags are no audio";
  }
}
