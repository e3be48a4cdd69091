// The AccurateRip lookup against a small HTTP server on the loopback address:
// what each kind of answer (or none) makes of a rip's verdicts, and the copy
// kept in the program folder.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "AudioFixtures.h"
#include "RipTestSupport.h"
#include "audio/ArLookup.h"

namespace {

using AccurateRip::TDiscId;

const TDiscId kDisc{2, 0x00000914, 0x00001b2c, 0x0a00c802};

QByteArray DiscBlock(std::vector<std::array<quint32, 3>> entries) {
  return Block({2, kDisc.id1, kDisc.id2, kDisc.cddb, std::move(entries)});
}

// The rip being checked: v1 and v2 of each of its two tracks.
constexpr quint32 kV1[2] = {0x11111111, 0x22222222}, kV2[2] = {0x33333333, 0x44444444};

QStringList Verdicts(const TArLookup &r) {
  return {r.Judge(0, kV1[0], kV2[0]).Text(), r.Judge(1, kV1[1], kV2[1]).Text()};
}

class ArLookup : public ::testing::Test {
protected:
  TLoopbackServer server;
  QTemporaryDir dir;
  QString cache = dir.path() + "/AccurateRip";
  const QString path = "/4/1/9/" + kDisc.FileName();
};

TEST_F(ArLookup, EachAnswerGivesItsVerdicts) {
  const QByteArray accurate = DiscBlock({{3, kV1[0], 0}, {0, 0, 0}}) + // v1 of an old pressing
                              DiscBlock({{7, kV2[0], 0}, {4, 0x99999999, 0}}) +
                              DiscBlock({{2, 0x55555555, 0}, {5, kV1[1], 0}});
  struct Case {
    const char *name;
    TLoopbackServer::Answer answer;
    TArLookup::Status status;
    QStringList verdicts;
  } cases[] = {
      {"accurate", {200, accurate}, TArLookup::Found,
       {"Accurately ripped (confidence 7, v2)", "Accurately ripped (confidence 5, v1)"}},
      {"no match", {200, DiscBlock({{12, 0x0BADF00D, 0}, {0, 0, 0}})}, TArLookup::Found,
       {"No match in AccurateRip (12 submissions)", "Not present in AccurateRip"}},
      {"not in the database", {404, "no"}, TArLookup::NotInDatabase,
       {"Not present in AccurateRip", "Not present in AccurateRip"}},
      {"cut short", {200, accurate.chopped(5)}, TArLookup::Damaged, {}},
      {"another disc's", {200, Block({2, 1, 2, 3, {{1, kV1[0], 0}, {1, kV1[1], 0}}})},
       TArLookup::Damaged, {}},
      {"another track count", {200, Block({3, kDisc.id1, kDisc.id2, kDisc.cddb, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}})},
       TArLookup::Damaged, {}},
      {"empty", {200, ""}, TArLookup::Damaged, {}},
      {"server error", {500, "oops"}, TArLookup::Unreachable, {}},
      {"no answer", {200, "", true}, TArLookup::TimedOut, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QDir(cache).removeRecursively();
    server.answers[path] = c.answer;
    server.asked.clear();
    const TArLookup r = LookUpDisc(kDisc, cache, server.Base(), 300);
    EXPECT_EQ(server.asked, QStringList{path});
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(r.fromCache);
    if (c.status == TArLookup::Found || c.status == TArLookup::NotInDatabase) {
      EXPECT_EQ(Verdicts(r), c.verdicts);
      EXPECT_EQ(r.ProblemText(), "");
    } else {
      EXPECT_TRUE(r.ProblemText().contains("the rip is not verified")) << r.ProblemText().toStdString();
    }
    // Only a response that reads as the disc's is kept.
    EXPECT_EQ(QFile::exists(cache + "/" + kDisc.FileName()), c.status == TArLookup::Found);
  }
}

TEST_F(ArLookup, AKeptResponseIsUsedAndADamagedOneFetchedAgain) {
  const QByteArray response = DiscBlock({{9, kV2[0], 0}, {9, kV2[1], 0}});
  server.answers[path] = {200, response};
  ASSERT_EQ(LookUpDisc(kDisc, cache, server.Base(), 300).status, TArLookup::Found);
  EXPECT_EQ(QFile(cache + "/" + kDisc.FileName()).size(), response.size());

  server.answers.clear(); // the server forgets the disc; the copy still answers
  TArLookup again = LookUpDisc(kDisc, cache, server.Base(), 300);
  EXPECT_TRUE(again.fromCache);
  EXPECT_EQ(Verdicts(again), QStringList({"Accurately ripped (confidence 9, v2)",
                                          "Accurately ripped (confidence 9, v2)"}));
  EXPECT_EQ(server.asked.size(), 1);

  QFile kept(cache + "/" + kDisc.FileName());
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.write("damaged");
  kept.close();
  server.answers[path] = {200, response};
  again = LookUpDisc(kDisc, cache, server.Base(), 300);
  EXPECT_FALSE(again.fromCache);
  EXPECT_EQ(again.status, TArLookup::Found);
  EXPECT_EQ(server.asked.size(), 2);
}

TEST_F(ArLookup, AKeptAnswerAMonthOldIsAskedAgain) {
  const QByteArray old = DiscBlock({{2, kV2[0], 0}, {0, 0, 0}}), now = DiscBlock({{5, kV2[0], 0}, {3, kV2[1], 0}});
  const QString kept = cache + "/" + kDisc.FileName();
  const auto keepFrom = [&](int daysAgo) {
    QDir().mkpath(cache);
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(old);
    f.flush();
    f.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo), QFileDevice::FileModificationTime);
  };
  server.answers[path] = {200, now};
  struct Case {
    int daysAgo;
    bool asked;
    QString first; // track 1's verdict
  } cases[] = {{29, false, "Accurately ripped (confidence 2, v2)"},
               {31, true, "Accurately ripped (confidence 5, v2)"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.daysAgo);
    server.asked.clear();
    keepFrom(c.daysAgo);
    const TArLookup r = LookUpDisc(kDisc, cache, server.Base(), 300);
    EXPECT_EQ(server.asked.size(), c.asked ? 1 : 0);
    EXPECT_EQ(r.fromCache, !c.asked);
    EXPECT_EQ(Verdicts(r).value(0), c.first);
    if (r.fromCache)
      EXPECT_EQ(r.keptOn.date(), QDate::currentDate().addDays(-c.daysAgo));
    EXPECT_EQ(ReadBytes(kept), c.asked ? now : old) << "the new answer is kept";
  }
  // A month-old answer still serves when the database does not answer.
  keepFrom(40);
  server.answers[path] = {200, "", true};
  const TArLookup r = LookUpDisc(kDisc, cache, server.Base(), 300);
  EXPECT_EQ(r.status, TArLookup::Found);
  EXPECT_TRUE(r.fromCache);
  EXPECT_EQ(Verdicts(r).value(0), "Accurately ripped (confidence 2, v2)");
}

// A kept answer that is no small file (a FIFO, a link to /dev/zero) is no
// answer: the database is asked, without waiting on the FIFO or reading the
// device for ever.
TEST_F(ArLookup, AKeptAnswerThatIsNoFileIsAskedAgain) {
  server.answers[path] = {200, DiscBlock({{9, kV2[0], 0}, {9, kV2[1], 0}})};
  ASSERT_TRUE(QDir().mkpath(cache));
  const QString kept = cache + "/" + kDisc.FileName();
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link to /dev/zero");
    QFile::remove(kept);
    ASSERT_TRUE(fifo ? mkfifo(QFile::encodeName(kept).constData(), 0600) == 0
                     : QFile::link("/dev/zero", kept));
    const TArLookup r = LookUpDisc(kDisc, cache, server.Base(), 300);
    EXPECT_FALSE(r.fromCache);
    EXPECT_EQ(r.status, TArLookup::Found);
  }
}

TEST_F(ArLookup, NoServerIsUnreachable) {
  const QString closed = server.Base().replace(QRegularExpression(":\\d+/"), ":1/");
  const TArLookup r = LookUpDisc(kDisc, cache, closed, 300);
  EXPECT_EQ(r.status, TArLookup::Unreachable);
  EXPECT_TRUE(r.ProblemText().startsWith(" AccurateRip: the database could not be reached ("));
  EXPECT_FALSE(QDir(cache).exists());
}

TEST(ArBaseUrl, ComesFromTheEnvironmentOrIsThePublicServer) {
  {
    TScopedEnv none("KORVANE_ACCURATERIP_URL", "");
    EXPECT_EQ(ArBaseUrl(), "http://www.accuraterip.com/accuraterip/");
  }
  TScopedEnv mirror("KORVANE_ACCURATERIP_URL", "http://127.0.0.1:9/mirror");
  EXPECT_EQ(ArBaseUrl(), "http://127.0.0.1:9/mirror/");
}

} // namespace
