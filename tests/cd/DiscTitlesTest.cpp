// Disc IDs, the title services' answers, and the lookup against servers on
// the loopback address answering in the services' own shapes.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <deque>
#include <map>

#include "RipTestSupport.h"
#include "audio/DiscLookup.h"
#include "platform/cd/DiscIds.h"
#include "platform/desktop/DiscTitleReplies.h"
#include "platform/desktop/RequestPacer.h"

namespace {

using namespace DiscTitles;
using CdAudio::TToc;

// A table from the offsets a disc's TOC gives (lead-in counted), as the
// services' documents print them; `data` marks data tracks by number.
TToc Toc(int leadOut, const std::vector<int> &offsets, std::vector<int> data = {}) {
  TToc toc;
  for (size_t i = 0; i < offsets.size(); ++i) {
    CdAudio::TTocTrack t;
    t.number = int(i) + 1;
    t.start = offsets[i] - 150;
    t.audio = std::find(data.begin(), data.end(), t.number) == data.end();
    const int end = i + 1 < offsets.size() ? offsets[i + 1] : leadOut;
    t.length = end - offsets[i];
    toc.tracks.push_back(t);
  }
  toc.leadOut = leadOut - 150;
  return toc;
}

const std::vector<int> kLibdiscid22 = {150,    9700,   25887,  39297,  53795,  63735,
                                       77517,  94877,  107270, 123552, 135522, 148422,
                                       161197, 174790, 192022, 205545, 218010, 228700,
                                       239590, 255470, 266932, 288750};

TEST(DiscIds, MatchThePublishedExamples) {
  struct Case {
    const char *name;
    TToc toc;
    QString musicBrainz, cddb;
  } cases[] = {
      {"libdiscid's own test disc", Toc(303602, kLibdiscid22), "xUp1F2NkfP8s8jaeFn_Av3jNEI4-",
       "370fce16"},
      {"the web service documentation's example",
       Toc(95462, {150, 15363, 32314, 46592, 63414, 80489}), "49HHV7Eb8UKF3aQiNmu1GR8vKTY-", ""},
      // The documentation's Enhanced CD: seven audio tracks whose lead-out is
      // 11400 sectors before the data track.
      {"an Enhanced CD",
       Toc(160000, {150, 14109, 33586, 53077, 65781, 77892, 99174, 114574 + 11400}, {8}),
       "BPnh1KU.hea1C.KMYWLGZkHJr0w-", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DiscIds::MusicBrainz(c.toc), c.musicBrainz);
    if (!c.cddb.isEmpty())
      EXPECT_EQ(DiscIds::CddbId(c.toc), c.cddb);
  }
  EXPECT_EQ(DiscIds::MusicBrainzToc(Toc(95462, {150, 15363, 32314, 46592, 63414, 80489})),
            "1+6+95462+150+15363+32314+46592+63414+80489");
  EXPECT_EQ(DiscIds::CddbQuery(Toc(303602, kLibdiscid22)).section(' ', 0, 3), "370fce16 22 150 9700");
  EXPECT_TRUE(DiscIds::CddbQuery(Toc(303602, kLibdiscid22)).endsWith(" 288750 4048"));
  EXPECT_EQ(DiscIds::MusicBrainz(TToc{}), "");
  EXPECT_EQ(DiscIds::MusicBrainz(Toc(20000, {150}, {1})), "") << "a data disc has no ID";
}

// ---- answers in the services' shapes ----

struct TTrackSpec {
  QString title, artist;
};

QJsonArray Credit(const QString &name, const QString &id) {
  return {QJsonObject{{"name", name},
                      {"joinphrase", ""},
                      {"artist", QJsonObject{{"id", id}, {"name", name}, {"sort-name", name}}}}};
}

QJsonObject Medium(int position, const QString &discId, const std::vector<TTrackSpec> &tracks) {
  QJsonArray list;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const QString n = QString::number(i + 1);
    QJsonObject t{{"id", "track-" + n},
                  {"number", n},
                  {"position", int(i) + 1},
                  {"title", tracks[i].title},
                  {"length", 200000},
                  {"recording", QJsonObject{{"id", "rec-" + n},
                                            {"title", tracks[i].title},
                                            {"isrcs", QJsonArray{"GBAYE990000" + n.right(1)}}}}};
    if (!tracks[i].artist.isEmpty())
      t["artist-credit"] = Credit(tracks[i].artist, "artist-of-" + n);
    list.append(t);
  }
  QJsonArray discs;
  if (!discId.isEmpty())
    discs.append(QJsonObject{{"id", discId}, {"sectors", 95462}});
  return {{"position", position}, {"format", "CD"}, {"track-count", int(tracks.size())},
          {"discs", discs}, {"tracks", list}};
}

QJsonObject Release(const QString &id, const QString &title, const QString &date,
                    const QString &country, std::vector<QJsonObject> media) {
  QJsonArray m;
  for (const QJsonObject &o : media)
    m.append(o);
  return {{"id", id},
          {"title", title},
          {"date", date},
          {"country", country},
          {"status", "Official"},
          {"artist-credit", Credit("The Band", "band-id")},
          {"label-info", QJsonArray{QJsonObject{{"catalog-number", "X1"},
                                                {"label", QJsonObject{{"id", "l"}, {"name", "Label"}}}}}},
          {"release-group", QJsonObject{{"id", "group-" + id}, {"primary-type", "Album"}}},
          {"media", m}};
}

// A disc ID lookup's answer: the disc, and the releases it is on. A fuzzy
// answer (by table of contents) is a release list alone.
QByteArray DiscAnswer(const QString &discId, std::vector<QJsonObject> releases, bool fuzzy = false) {
  QJsonArray list;
  for (const QJsonObject &r : releases)
    list.append(r);
  QJsonObject o{{"releases", list}};
  if (fuzzy)
    o["release-count"] = int(releases.size());
  else
    o.insert("id", discId), o.insert("sectors", 95462), o.insert("offset-count", 6);
  return QJsonDocument(o).toJson();
}

const QString kDocId = "49HHV7Eb8UKF3aQiNmu1GR8vKTY-";
const std::vector<TTrackSpec> kSix = {{"One", ""},  {"Two", "Guest"}, {"Three", ""},
                                      {"Four", ""}, {"Five", ""},      {"Six", ""}};

TEST(MusicBrainzAnswer, ReadsEachReleaseAndTheMediumThatIsTheDisc) {
  const std::vector<TTrackSpec> other = {{"A", ""}, {"B", ""}};
  const QByteArray two = DiscAnswer(
      kDocId, {Release("r1", "Album", "1999-05-01", "GB", {Medium(1, kDocId, kSix)}),
               Release("r2", "Album", "2003", "US",
                       {Medium(1, "someOtherDiscId", other), Medium(2, kDocId, kSix)})});
  const std::vector<TRelease> got = ParseMusicBrainz(two, kDocId, 6);
  ASSERT_EQ(got.size(), 2u);
  const TRelease &a = got[0];
  EXPECT_EQ(a.id, "r1");
  EXPECT_EQ(a.releaseGroupId, "group-r1");
  EXPECT_EQ(a.artist, "The Band");
  EXPECT_EQ(a.artistId, "band-id");
  EXPECT_EQ(a.Caption(), QString::fromUtf8("Album \u2014 The Band (1999, GB, Label, CD)"));
  ASSERT_EQ(a.tracks.size(), 6u);
  EXPECT_EQ(a.tracks[0].title, "One");
  EXPECT_EQ(a.tracks[0].artist, "The Band") << "a track without its own credit is the release's";
  EXPECT_EQ(a.tracks[1].artist, "Guest");
  EXPECT_EQ(a.tracks[1].artistId, "artist-of-2");
  EXPECT_EQ(a.tracks[2].recordingId, "rec-3");
  EXPECT_EQ(a.tracks[2].trackId, "track-3");
  EXPECT_EQ(a.tracks[2].isrc, "GBAYE9900003");
  // The second release holds the disc as its second medium.
  EXPECT_EQ(got[1].disc, 2);
  EXPECT_EQ(got[1].discs, 2);
  EXPECT_EQ(got[1].tracks.size(), 6u);
  EXPECT_EQ(got[1].Caption(), QString::fromUtf8("Album \u2014 The Band (2003, US, Label, CD, disc 2/2)"));

  // The fuzzy answer names no disc: the medium is the one of the disc's track count.
  const QByteArray fuzzy =
      DiscAnswer("", {Release("r3", "Fuzzy", "", "", {Medium(1, "", other), Medium(2, "", kSix)})}, true);
  const std::vector<TRelease> f = ParseMusicBrainz(fuzzy, "notAttachedYet", 6);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].disc, 2);
  EXPECT_EQ(f[0].Caption(), QString::fromUtf8("Fuzzy \u2014 The Band (Label, CD, disc 2/2)"));
}

TEST(MusicBrainzAnswer, GivesNothingForWhatIsNoAnswer) {
  QJsonObject huge = Release("r1", QString(5000, 'x'), "1999", "GB", {Medium(1, kDocId, kSix)});
  // A whole answer, past the cap only by its trailing blanks.
  const QByteArray oversized = DiscAnswer(kDocId, {Release("r1", "T", "", "", {Medium(1, kDocId, kSix)})}) +
                               QByteArray(kMaxMusicBrainzBytes, ' ');
  for (const QByteArray &bad : {QByteArray("<html>busy</html>"), QByteArray("{\"releases\": 7}"),
                                QByteArray("{\"releases\": [1, \"x\", null]}"),
                                QByteArray("[[[[[[[[[[[["), oversized,
                                DiscAnswer(kDocId, {Release("r", "T", "", "", {})})})
    EXPECT_TRUE(ParseMusicBrainz(bad, kDocId, 6).empty()) << bad.left(40).toStdString();
  const std::vector<TRelease> cut = ParseMusicBrainz(DiscAnswer(kDocId, {huge}), kDocId, 6);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].title.size(), kMaxTextChars) << "a title is cut to a name's length";
}

TEST(CddbAnswer, ReadsQueriesAndEntries) {
  struct Case {
    const char *name;
    QByteArray text;
    std::vector<TCddbMatch> matches;
  } cases[] = {
      {"exact", "200 rock 4b05e706 The Band / Album\r\n", {{"rock", "4b05e706", "The Band / Album"}}},
      {"several", "210 Found exact matches, list follows (until terminating `.')\r\n"
                  "rock 4b05e706 The Band / Album\r\nmisc 4b05e706 Other / Thing\r\n.\r\n",
       {{"rock", "4b05e706", "The Band / Album"}, {"misc", "4b05e706", "Other / Thing"}}},
      {"inexact", "211 Found inexact matches\r\nfolk 12345678 X / Y\r\n.\r\n", {{"folk", "12345678", "X / Y"}}},
      {"none", "202 No match found\r\n", {}},
      {"error", "403 Database entry is corrupt\r\n", {}},
      {"garbage", "\x01\x02 hello", {}},
      {"a first line shorter than a code", "70\nrock 4b05e706 X / Y\n", {}},
      {"a control character for a category", "210 list\r\n\x01 4b05e706 X / Y\r\nrock \x02 Z\r\n.\r\n", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseCddbQuery(c.text), c.matches);
  }

  const QByteArray entry = "210 rock 4b05e706 CD database entry follows (until terminating `.')\r\n"
                           "# xmcd\r\nDISCID=4b05e706\r\nDTITLE=The Band / A Very Long \r\n"
                           "DTITLE=Album\r\nDYEAR=1999\r\nDGENRE=Rock\r\nTTITLE0=One\r\n"
                           "TTITLE1=Guest / Two\r\nTTITLE2=Thr\r\nTTITLE2=ee\r\nTTITLE9=Beyond\r\n"
                           "EXTD=\r\nPLAYORDER=\r\n.\r\n";
  const std::vector<TRelease> r = ParseCddbRead(entry, 4);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].artist, "The Band");
  EXPECT_EQ(r[0].title, "A Very Long Album");
  EXPECT_EQ(r[0].date, "1999");
  ASSERT_EQ(r[0].tracks.size(), 4u);
  EXPECT_EQ(r[0].tracks[0].title, "One");
  EXPECT_EQ(r[0].tracks[0].artist, "The Band");
  EXPECT_EQ(r[0].tracks[1].artist, "Guest");
  EXPECT_EQ(r[0].tracks[1].title, "Two");
  EXPECT_EQ(r[0].tracks[2].title, "Three");
  EXPECT_EQ(r[0].tracks[3].title, "");
  EXPECT_TRUE(ParseCddbRead("401 No such entry\r\n", 4).empty());
  EXPECT_EQ(ParseCddbRead("210 x\r\nTTITLE-5=x\r\nTTITLE99999999999=y\r\n", 2)[0].tracks.size(), 2u);
}

// A clock whose waits only move its time on, and say how long each was.
struct TFakeClock {
  qint64 now = 5000;
  std::vector<qint64> waits;
  TRequestPacer::TClock Clock() {
    return {[this] { return now; },
            [this](qint64 ms, const std::function<bool()> &) {
              waits.push_back(ms);
              now += ms;
              return true;
            }};
  }
};

TEST(RequestPacer, KeepsRequestsASecondApartAndNoMore) {
  TFakeClock clock;
  TRequestPacer pacer(1000, clock.Clock());
  EXPECT_TRUE(pacer.BeforeRequest()); // the first goes at once
  clock.now += 300;
  EXPECT_TRUE(pacer.BeforeRequest()); // 300 ms after: waits the rest
  clock.now += 2500;
  EXPECT_TRUE(pacer.BeforeRequest()); // long after: no wait
  EXPECT_TRUE(pacer.BeforeRequest()); // straight after: a whole second
  EXPECT_EQ(clock.waits, (std::vector<qint64>{700, 1000}));

  TRequestPacer stopped(1000, {[] { return qint64(0); },
                               [](qint64, const std::function<bool()> &) { return false; }});
  EXPECT_TRUE(stopped.BeforeRequest());
  EXPECT_FALSE(stopped.BeforeRequest()) << "a stopped wait counts no request";
}

// ---- the lookup against loopback servers ----

class TitleLookup : public ::testing::Test {
protected:
  TLoopbackServer server;
  QTemporaryDir dir;
  TFakeClock clock;
  TRequestPacer pacer{1000, clock.Clock()};
  // The web service's documented disc, with CD-Text on the disc itself.
  TToc toc = Toc(95462, {150, 15363, 32314, 46592, 63414, 80489});
  QMap<QString, std::deque<TLoopbackServer::Answer>> byPath; // answered in turn; the last stays

  void SetUp() override {
    server.route = [this](const QString &pathAndQuery) {
      const QString path = pathAndQuery.section('?', 0, 0) + ":" +
                           QUrlQuery(pathAndQuery.section('?', 1)).queryItemValue("cmd").section('+', 0, 1);
      auto it = byPath.find(path);
      if (it == byPath.end() || it->empty())
        return TLoopbackServer::Answer{404, "{\"error\": \"Not Found\"}"};
      const TLoopbackServer::Answer a = it->front();
      if (it->size() > 1)
        it->pop_front();
      return a;
    };
  }
  void Answer(const QString &path, std::deque<TLoopbackServer::Answer> answers) {
    byPath[path] = std::move(answers);
  }
  static QString Mb() { return "/ws/2/discid/" + kDocId + ":"; }
  static QString CddbQuery() { return "/cddb.cgi:cddb+query"; }
  static QString CddbRead() { return "/cddb.cgi:cddb+read"; }

  TTitleServices Services(int timeoutMs = 2000) {
    TTitleServices s;
    s.musicBrainzUrl = server.Base() + "/";
    s.cddbUrl = server.Base() + "/cddb.cgi";
    s.cacheFolder = dir.path();
    s.timeoutMs = timeoutMs;
    s.userAgent = "Korvane/test ( https://korvane.example.org/ )";
    s.pacer = &pacer;
    return s;
  }
};

TEST_F(TitleLookup, EachServiceInTurnAndWhatItFinds) {
  const QByteArray one = DiscAnswer(kDocId, {Release("r1", "Album", "1999", "GB", {Medium(1, kDocId, kSix)})});
  const QByteArray cddbEntry = "210 rock 4b05e706 entry follows\r\nDTITLE=Cddb Band / Cddb Album\r\n"
                               "TTITLE0=C1\r\nTTITLE5=C6\r\n.\r\n";
  struct Case {
    const char *name;
    std::map<QString, std::deque<TLoopbackServer::Answer>> answers;
    bool cdText;
    TTitleLookup::Source source;
    QString album;
    QString logLine;
  } cases[] = {
      {"one release", {{Mb(), {{200, one}}}}, true, TTitleLookup::MusicBrainz, "Album",
       " Titles: from MusicBrainz (disc ID " + kDocId + ")."},
      {"a fuzzy match", {{Mb(), {{200, DiscAnswer("", {Release("r9", "Near", "", "", {Medium(1, "", kSix)})}, true)}}}},
       false, TTitleLookup::MusicBrainz, "Near", ""},
      {"CDDB only",
       {{CddbQuery(), {{200, "200 rock 4b05e706 Cddb Band / Cddb Album\r\n"}}},
        {CddbRead(), {{200, cddbEntry}}}},
       true, TTitleLookup::Cddb, "Cddb Album", " Titles: from CDDB."},
      {"CD-Text only", {{CddbQuery(), {{200, "202 No match\r\n"}}}}, true, TTitleLookup::CdText,
       "Disc Text", " Titles: from the disc's CD-Text."},
      {"no match", {}, false, TTitleLookup::None, "", " Titles: none found."},
      {"garbage", {{Mb(), {{200, "<html>"}}}, {CddbQuery(), {{200, "\x7f\x7f"}}}}, false,
       TTitleLookup::None, "", " Titles: none found; MusicBrainz: the answer names no release of this disc."},
      {"an oversized answer", {{Mb(), {{200, QByteArray(kMaxMusicBrainzBytes + 10, ' ')}}}}, false,
       TTitleLookup::None, "", " Titles: none found; MusicBrainz: the answer is too large to be one."},
      {"a slow answer", {{Mb(), {{200, "", true}}}}, false, TTitleLookup::None, "",
       " Titles: none found; MusicBrainz: no answer within 1 s."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QDir(dir.path()).removeRecursively();
    byPath.clear();
    for (const auto &[path, answers] : c.answers)
      Answer(path, answers);
    TToc disc = toc;
    if (c.cdText) {
      disc.text = {"Disc Text", "Text Band"};
      disc.tracks[0].text.title = "T1";
    }
    const TTitleLookup r = LookUpTitles(disc, Services(std::string(c.name) == "a slow answer" ? 300 : 2000));
    EXPECT_EQ(r.source, c.source);
    EXPECT_FALSE(r.offline);
    if (c.source == TTitleLookup::None) {
      EXPECT_TRUE(r.releases.empty());
    } else {
      ASSERT_EQ(r.releases.size(), 1u);
      EXPECT_EQ(r.releases[0].title, c.album);
      EXPECT_EQ(r.releases[0].tracks.size(), 6u);
    }
    if (!c.logLine.isEmpty())
      EXPECT_EQ(r.LogLine(), c.logLine);
  }
  // Every request named the program.
  ASSERT_FALSE(server.headers.isEmpty());
  for (const QByteArray &h : server.headers)
    EXPECT_TRUE(h.contains("\r\nUser-Agent: Korvane/test ( https://korvane.example.org/ )")) << h.toStdString();
  // The web service was asked for the disc with its table for the fuzzy match.
  EXPECT_TRUE(server.asked.front().contains("toc=1+6+95462+150+15363+32314+46592+63414+80489"));
  EXPECT_TRUE(server.asked.front().contains("inc=artist-credits+labels+recordings+release-groups+isrcs"));
  EXPECT_TRUE(server.asked.front().contains("fmt=json"));
}

TEST_F(TitleLookup, AnAnswerIsKeptAndTheChoiceWithIt) {
  Answer(Mb(), {{200, DiscAnswer(kDocId, {Release("r1", "First", "", "", {Medium(1, kDocId, kSix)}),
                                         Release("r2", "Second", "", "", {Medium(1, kDocId, kSix)})})}});
  const TTitleLookup first = LookUpTitles(toc, Services());
  ASSERT_EQ(first.releases.size(), 2u);
  EXPECT_FALSE(first.fromCache);
  EXPECT_EQ(ChosenRelease(first, dir.path()), 0);
  KeepChosenRelease(first, 1, dir.path());

  server.asked.clear();
  const TTitleLookup again = LookUpTitles(toc, Services());
  EXPECT_TRUE(server.asked.isEmpty()) << "the kept answer serves the same disc";
  EXPECT_TRUE(again.fromCache);
  EXPECT_EQ(again.releases, first.releases);
  EXPECT_EQ(ChosenRelease(again, dir.path()), 1);
  EXPECT_TRUE(again.LogLine().contains("as kept from an earlier lookup"));
}

TEST_F(TitleLookup, ABusyServerIsAskedAgainAfterAWait) {
  const QByteArray one = DiscAnswer(kDocId, {Release("r1", "Album", "", "", {Medium(1, kDocId, kSix)})});
  Answer(Mb(), {{503, "busy"}, {503, "busy"}, {200, one}});
  TTitleServices s = Services();
  s.busyWaitMs = 3000;
  const TTitleLookup r = LookUpTitles(toc, s);
  EXPECT_EQ(r.source, TTitleLookup::MusicBrainz);
  EXPECT_EQ(server.asked.size(), 3);
  // Each retry waits its 3 s; the pacer's second has passed by then.
  EXPECT_EQ(clock.waits, (std::vector<qint64>{3000, 3000}));

  // Still busy after the retries: on to the next service.
  QDir(dir.path()).removeRecursively();
  Answer(Mb(), {{503, "busy"}});
  s.busyRetries = 1;
  server.asked.clear();
  EXPECT_EQ(LookUpTitles(toc, s).source, TTitleLookup::None);
  EXPECT_EQ(server.asked.filter("/ws/2/").size(), 2);
}

TEST_F(TitleLookup, CancelEndsTheWaitAndOfflineSaysSoOnce) {
  Answer(Mb(), {{200, "", true}});
  bool cancel = false;
  server.onAsked = [&] { QTimer::singleShot(20, [&] { cancel = true; }); };
  TTitleServices s = Services(5000);
  s.cancelled = [&] { return cancel; };
  const TTitleLookup r = LookUpTitles(toc, s);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.source, TTitleLookup::None);
  EXPECT_EQ(server.asked.size(), 1) << "nothing more is asked after a cancel";
  EXPECT_EQ(r.LogLine(), " Titles: the lookup was cancelled.");

  // No server anywhere: the first refusal ends the asking.
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost, 0);
  const quint16 port = closed.serverPort();
  closed.close();
  TTitleServices off = Services();
  off.musicBrainzUrl = QString("http://127.0.0.1:%1/").arg(port);
  off.cddbUrl = QString("http://127.0.0.1:%1/cddb.cgi").arg(port);
  TToc withText = toc;
  withText.text = {"Disc Text", "Band"};
  const TTitleLookup o = LookUpTitles(withText, off);
  EXPECT_TRUE(o.offline);
  EXPECT_EQ(o.source, TTitleLookup::CdText) << "the disc's own text still serves";
  EXPECT_EQ(o.LogLine(), " Titles: from the disc's CD-Text; no network: MusicBrainz and CDDB could "
                         "not be reached.");

  // One service down is no lack of network: the other is asked.
  Answer(CddbQuery(), {{200, "200 rock 4b05e706 Cddb Band / Cddb Album\r\n"}});
  Answer(CddbRead(), {{200, "210 rock 4b05e706 entry\r\nDTITLE=Cddb Band / Cddb Album\r\n.\r\n"}});
  TTitleServices halfDown = Services();
  halfDown.musicBrainzUrl = off.musicBrainzUrl;
  const TTitleLookup h = LookUpTitles(toc, halfDown);
  EXPECT_FALSE(h.offline);
  EXPECT_EQ(h.source, TTitleLookup::Cddb);
  EXPECT_TRUE(h.LogLine().startsWith(" Titles: from CDDB; MusicBrainz: could not be reached (")) << h.LogLine().toStdString();
  TTitleServices otherDown = Services();
  otherDown.cddbUrl = off.cddbUrl;
  QDir(dir.path()).removeRecursively();
  byPath.remove(Mb());
  const TTitleLookup c = LookUpTitles(toc, otherDown); // MusicBrainz answers, not knowing the disc
  EXPECT_FALSE(c.offline);
  EXPECT_TRUE(c.LogLine().startsWith(" Titles: none found; CDDB: could not be reached (")) << c.LogLine().toStdString();
}

} // namespace
