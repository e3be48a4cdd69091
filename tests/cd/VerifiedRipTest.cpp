// A verified rip as the engine runs it, on the disc image of the CD tests
// (two audio tracks, a data track last): the files hold the samples moved by
// the read offset, the log carries each figure of a plain computation over
// them and the loopback database's verdicts, and the log and CUE sheet are
// beside the rip.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CdFixtures.h"
#include "RipTestSupport.h"
#include "audio/Progress.h"
#include "audio/Sndtools.h"
#include "platform/base/NativePath.h"
#include "platform/base/SafeFile.h"
#include "platform/cd/AccurateRip.h"
#include "platform/cd/CdAudio.h"
#include "platform/cd/LogSeal.h"
#include "platform/tags/ReplayGainTags.h"
#include "settings/Regdata.h"

namespace {

std::vector<quint32> Words(const QByteArray &bytes) {
  std::vector<quint32> w(size_t(bytes.size() / 4));
  for (size_t i = 0; i < w.size(); ++i)
    w[i] = quint32(quint8(bytes[qsizetype(i * 4)])) | quint32(quint8(bytes[qsizetype(i * 4 + 1)])) << 8 |
           quint32(quint8(bytes[qsizetype(i * 4 + 2)])) << 16 |
           quint32(quint8(bytes[qsizetype(i * 4 + 3)])) << 24;
  return w;
}

class VerifiedRip : public CdEngineModulesTest {
protected:
  TLoopbackServer server;
  TScopedEnv database{"KORVANE_ACCURATERIP_URL", server.Base().toUtf8()};
  QString out = dir.path() + "/out/";
  void SetUp() override {
    ASSERT_GE(drive, 0);
    QDir().mkpath(out);
  }
  QStringList Log() const { return frmProgress->Memo->toPlainText().split('\n'); }
};

QString Hex(quint32 v) { return QString("%1").arg(v, 8, 16, QChar('0')).toUpper(); }

TEST_F(VerifiedRip, TheFilesAndTheLogHoldTheDiscAsItLies) {
  const std::optional<CdAudio::TToc> toc = CdAudio::DiscToc(disc.Root());
  ASSERT_TRUE(toc);
  const std::optional<AccurateRip::TDiscId> id = AccurateRip::DiscId(*toc);
  ASSERT_TRUE(id);
  const std::vector<quint32> raw = Words(disc.trackBytes[0] + disc.trackBytes[1]);
  const qint64 frames1 = 150 * 588, frames = qint64(raw.size());

  for (const int offset : {-1000, 0, 6, 1000}) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    std::vector<quint32> corrected(raw.size());
    for (qint64 k = 0; k < frames; ++k)
      corrected[size_t(k)] = k + offset >= 0 && k + offset < frames ? raw[size_t(k + offset)] : 0;
    const std::vector<quint32> one(corrected.begin(), corrected.begin() + frames1),
        two(corrected.begin() + frames1, corrected.end());
    const TPlainSums s1 = PlainSums(one, true, false), s2 = PlainSums(two, false, true);
    server.answers.clear();
    server.answers["/" + id->Path()] = {
        200, Block({2, id->id1, id->id2, id->cddb, {{3, s1.v1, 0}, {0, 0, 0}}})};
    QDir(modules.appPath + "AccurateRip").removeRecursively();
    Reg->WriteInteger("Settings", "ReadOffset", offset);
    Reg->WriteBool("Settings", "TestAndCopy", offset == 6);

    Tools->AddCdToWavJob(disc.Root() + "Track01.cda", out + "Track01.wav", 0);
    Tools->AddCdToWavJob(disc.Root() + "Track02.cda", out + "Track02.wav", 0);
    Tools->RunCdToWavJobs();
    EXPECT_TRUE(prompts.shown.empty());

    QFile w1(out + "Track01.wav"), w2(out + "Track02.wav");
    ASSERT_TRUE(w1.open(QIODevice::ReadOnly) && w2.open(QIODevice::ReadOnly));
    // The data chunk only: the track's tags follow it.
    EXPECT_TRUE(Words(w1.readAll().mid(44, qsizetype(one.size()) * 4)) == one) << "track 1's samples";
    EXPECT_TRUE(Words(w2.readAll().mid(44, qsizetype(two.size()) * 4)) == two) << "track 2's samples";

    const QStringList log = Log();
    const QString sums1 = " AccurateRip v1: " + Hex(s1.v1) + "  v2: " + Hex(s1.v2) +
                          "  CRC450: " + Hex(s1.crc450);
    const QString sums2 = " AccurateRip v1: " + Hex(s2.v1) + "  v2: " + Hex(s2.v2) +
                          "  CRC450: " + Hex(s2.crc450);
    EXPECT_TRUE(log.contains(sums1)) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(sums2));
    EXPECT_EQ(log.filter("Copy CRC32: " + Hex(s1.crc32)).size(), offset == 6 ? 2 : 1);
    EXPECT_EQ(log.contains(" Test CRC32: " + Hex(s1.crc32) + "  Copy CRC32: " + Hex(s1.crc32) +
                           "  test and copy match"),
              offset == 6);
    EXPECT_TRUE(log.contains(QString("Read offset: %1 samples").arg(offset)));
    EXPECT_TRUE(log.contains("Track 01: Accurately ripped (confidence 3, v1)"));
    EXPECT_TRUE(log.contains("Track 02: Not present in AccurateRip"));
    EXPECT_TRUE(log.contains("AccurateRip disc ID: " + id->Text()));
    EXPECT_TRUE(log.contains("Whole-disc CRC32: " + Hex(PlainCrc32(corrected, 5880, corrected.size() - 5880))));

    QFile file(out + id->Text() + ".log");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(LogSeal::Check(bytes), LogSeal::TCheck::Matches);
    EXPECT_TRUE(bytes.contains((sums1 + "\n Accurately ripped (confidence 3, v1)\n").toUtf8()));
    // Byte for byte: the lines shown before the verdicts, each track's verdict
    // after its checksum line, the disc's lines, the seal.
    EXPECT_EQ(Tools->BatchLog.Lines(), log) << "the progress window shows the log as kept";
    QStringList expected;
    for (const QString &l : log.mid(0, log.indexOf("Track 01: Accurately ripped (confidence 3, v1)"))) {
      expected << l;
      if (l == sums1 || l == sums2)
        expected << (l == sums1 ? " Accurately ripped (confidence 3, v1)" : " Not present in AccurateRip");
    }
    expected << "AccurateRip disc ID: " + id->Text() << log.filter("Whole-disc CRC32: ")
             << "1 of 2 tracks not accurately ripped";
    EXPECT_EQ(bytes, LogSeal::Seal((expected.join('\n') + '\n').toUtf8()));
    QFile cue(out + id->Text() + ".cue");
    ASSERT_TRUE(cue.open(QIODevice::ReadOnly));
    const QByteArray sheet = cue.readAll();
    for (const char *line : {"CATALOG 0614427902828", "TITLE \"Test Disc\"", "FILE \"Track02.wav\" WAVE",
                             "    TITLE \"Song 2\"", "    ISRC GBAAA0000002"})
      EXPECT_TRUE(sheet.contains(line)) << line << "\n" << sheet.toStdString();
  }
}

// The image changes under the test read and is mended before the copy reads
// that far, as a scratch read differently twice would: the pumps come at each
// read's first block only, so the change and the mend fall at those two.
TEST_F(VerifiedRip, TestAndCopyThatDifferStopTheRip) {
  Reg->WriteBool("Settings", "TestAndCopy", true);
  Tools->PumpMs = 60000;
  const qint64 at = 100000; // past the first block of either read
  const char original = disc.trackBytes[0][at];
  auto poke = [this, at](char byte) {
    QFile f(disc.bin);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(at) && f.write(&byte, 1) == 1);
  };
  QTimer::singleShot(0, [&] {
    poke(char(original ^ 1));
    QTimer::singleShot(0, [&] { poke(original); });
  });
  Tools->AddCdToWavJob(disc.Root() + "Track01.cda", out + "Track01.wav", 0);
  Tools->AddCdToWavJob(disc.Root() + "Track02.cda", out + "Track02.wav", 0);
  Tools->RunCdToWavJobs();

  ASSERT_EQ(prompts.BoxCaptions(), QStringList{"Process Error"});
  EXPECT_TRUE(prompts.shown[0].text.endsWith("Test and Copy"));
  const QStringList log = Log();
  EXPECT_EQ(log.filter("TEST AND COPY DIFFER").size(), 1) << log.join('\n').toStdString();
  EXPECT_FALSE(QFile::exists(out + "Track02.wav")) << "the batch stops";
  EXPECT_TRUE(QDir(out).entryList({"*.log", "*.cue"}).isEmpty());
}

// The database is slow to answer: the progress window runs meanwhile and
// its Cancel ends the wait. The rip and its files stay, marked unverified.
TEST_F(VerifiedRip, CancelEndsTheWaitForTheDatabase) {
  const std::optional<CdAudio::TToc> toc = CdAudio::DiscToc(disc.Root());
  ASSERT_TRUE(toc);
  const std::optional<AccurateRip::TDiscId> id = AccurateRip::DiscId(*toc);
  ASSERT_TRUE(id);
  server.answers["/" + id->Path()] = {200, "", true};
  server.onAsked = [] { QTimer::singleShot(0, frmProgress->ButCancel, &QPushButton::click); };
  Tools->AddCdToWavJob(disc.Root() + "Track01.cda", out + "Track01.wav", 0);
  Tools->AddCdToWavJob(disc.Root() + "Track02.cda", out + "Track02.wav", 0);
  Tools->RunCdToWavJobs();

  EXPECT_EQ(server.asked, QStringList{"/" + id->Path()});
  EXPECT_TRUE(prompts.shown.empty());
  const QStringList log = Log();
  EXPECT_TRUE(log.contains("AccurateRip: the lookup was cancelled; the rip is not verified."))
      << log.join('\n').toStdString();
  EXPECT_TRUE(QFile::exists(out + "Track02.wav"));
  QFile file(out + id->Text() + ".log");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().count("\n Not checked in AccurateRip\n"), 2);
  EXPECT_TRUE(QFile::exists(out + id->Text() + ".cue"));
}


// Whatever sits at a track's or the log's name is never opened: a link there
// is replaced by the file and the file it named is untouched; a FIFO fails
// that file with a reason, where opening it would wait for good.
TEST_F(VerifiedRip, NoTrackOrLogIsWrittenThroughWhatSitsAtItsName) {
  const std::optional<AccurateRip::TDiscId> id = AccurateRip::DiscId(*CdAudio::DiscToc(disc.Root()));
  ASSERT_TRUE(id);
  const QString thesis = dir.path() + "/thesis.txt", log = out + id->Text() + ".log";
  WriteBytes(thesis, "my thesis");
  for (const QString &name : {out + "Track01.wav", log})
    ASSERT_TRUE(QFile::link(thesis, name));
  Tools->AddCdToWavJob(disc.Root() + "Track01.cda", out + "Track01.wav", 0);
  Tools->RunCdToWavJobs();
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(ReadBytes(thesis), "my thesis");
  for (const QString &name : {out + "Track01.wav", log})
    EXPECT_TRUE(QFileInfo(name).isFile() && !QFileInfo(name).isSymLink()) << name.toStdString();

  QFile::remove(log);
  for (const QString &fifo : {out + "Track02.wav", log})
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  Tools->AddCdToWavJob(disc.Root() + "Track01.cda", out + "Track01.wav", 0);
  Tools->RunCdToWavJobs();
  EXPECT_TRUE(Log().contains("The log and CUE sheet could not be written beside the rip: " +
                             id->Text() + ".log: is a FIFO"))
      << Log().join('\n').toStdString();
  Tools->AddCdToWavJob(disc.Root() + "Track02.cda", out + "Track02.wav", 0);
  Tools->RunCdToWavJobs();
  EXPECT_EQ(prompts.BoxCaptions(), QStringList{"Process Error"});
  EXPECT_TRUE(Log().contains("is a FIFO"));
  EXPECT_TRUE(QDir(out).entryList({QString("*") + SafeFileTempSuffix}, QDir::Hidden | QDir::Files).isEmpty());
}

} // namespace

namespace {

TEST_F(VerifiedRip, AFinishedRipIsTaggedAsOneAlbumUnlessTurnedOff) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    Reg->WriteBool("Settings", "RipReplayGain", on);
    const QString folder = out + (on ? "on/" : "off/");
    QDir().mkpath(folder);
    Tools->AddCdToWavJob(disc.Root() + "Track01.cda", folder + "Track01.wav", 0);
    Tools->AddCdToWavJob(disc.Root() + "Track02.cda", folder + "Track02.wav", 0);
    Tools->RunCdToWavJobs();
    const ReplayGain::TValues one = ReplayGain::Read(NativePath(folder + "Track01.wav")),
                              two = ReplayGain::Read(NativePath(folder + "Track02.wav"));
    EXPECT_EQ(one.HasTrack(), on);
    EXPECT_EQ(two.HasAlbum(), on);
    if (on) {
      EXPECT_DOUBLE_EQ(one.AlbumGain, two.AlbumGain) << "the disc is one album";
      EXPECT_TRUE(Log().contains("ReplayGain, the tracks as one album:"));
    }
  }
}

} // namespace
