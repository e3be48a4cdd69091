// The ripper with the disc's titles: the lookup when it shows a disc, the
// release's fields, the files named by the template and tagged from them,
// the log and CUE sheet named after the album, and the question before any
// file is replaced. The services are loopback servers answering as the real
// ones do; the disc is an image made here.
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include "CdFixtures.h"
#include "RipTestSupport.h"
#include "app/Main.h"
#include "audio/Cdripper.h"
#include "audio/Progress.h"
#include "audio/Sndtools.h"
#include "library/Playlist.h"
#include "settings/Regdata.h"
#include "settings/RipSettings.h"
#include "platform/cd/CdAudio.h"
#include "platform/cd/CueSheet.h"
#include "platform/cd/DiscIds.h"

namespace {

// Every tag TagLib reads from a file, by its common name (MUSICBRAINZ_ALBUMID, ...).
QMap<QString, QString> TagLibFields(const QString &path) {
  QMap<QString, QString> out;
  const TagLib::FileRef f(QFile::encodeName(path).constData());
  if (f.isNull())
    return out;
  for (const auto &[key, values] : f.file()->properties())
    out[QString::fromStdString(key.to8Bit(true))] = QString::fromStdString(values.toString(";").to8Bit(true));
  return out;
}

// ffprobe's format tags, keys in upper case.
QMap<QString, QString> FfprobeFields(const QString &path) {
  QProcess p;
  p.start("ffprobe", {"-v", "error", "-show_entries", "format_tags", "-of", "json", path});
  p.waitForFinished(20000);
  QMap<QString, QString> out;
  const QJsonObject tags =
      QJsonDocument::fromJson(p.readAllStandardOutput()).object()["format"].toObject()["tags"].toObject();
  for (auto it = tags.begin(); it != tags.end(); ++it)
    out[it.key().toUpper()] = it.value().toString();
  return out;
}

QJsonObject Medium(int position, const QString &discId, const QStringList &titles) {
  QJsonArray tracks;
  for (int i = 0; i < titles.size(); ++i)
    tracks.append(QJsonObject{{"id", QString("track-%1").arg(i + 1)},
                              {"position", i + 1},
                              {"title", titles[i]},
                              {"recording", QJsonObject{{"id", QString("rec-%1").arg(i + 1)},
                                                        {"isrcs", QJsonArray{}}}}});
  return {{"position", position},
          {"format", "CD"},
          {"track-count", int(titles.size())},
          {"discs", discId.isEmpty() ? QJsonArray{} : QJsonArray{QJsonObject{{"id", discId}}}},
          {"tracks", tracks}};
}

QJsonObject Release(const QString &id, const QString &title, const QString &date,
                    const QJsonArray &media) {
  return {{"id", id},
          {"title", title},
          {"date", date},
          {"country", "GB"},
          {"artist-credit", QJsonArray{QJsonObject{{"name", "The Band"},
                                                   {"artist", QJsonObject{{"id", "band-id"}}}}}},
          {"release-group", QJsonObject{{"id", "group-" + id}}},
          {"media", media}};
}

class RipTitles : public ::testing::Test {
protected:
  TSilentAudio silent;
  TScriptedPrompts prompts;
  QTemporaryDir dir;
  // Two audio tracks, no data track: a disc MusicBrainz can know.
  TDiscImage disc{dir.path(), "disc", {{150}, {225}}};
  TCdImagesEnv env{{disc.cue}};
  TLoopbackServer server;
  TScopedEnv mb{"KORVANE_MUSICBRAINZ_URL", server.Base().toUtf8() + "/"};
  TScopedEnv cddb{"KORVANE_CDDB_URL", server.Base().toUtf8() + "/cddb.cgi"};
  TScopedEnv coverArt{"KORVANE_COVERART_URL", server.Base().toUtf8() + "/"};
  TLoopbackServer::Answer cover{404, "no cover"}; // what the Cover Art Archive answers
  TTestModules modules;
  int drive = FirstImageDrive(1);
  QString out = dir.path() + "/out/";
  QString discId;

  void SetUp() override {
    QDir().mkpath(out);
    ListMgr->RipPath = out;
    discId = DiscIds::MusicBrainz(*CdAudio::DiscToc(disc.Root()));
    ASSERT_FALSE(discId.isEmpty());
  }
  void Serve(const QJsonArray &releases) {
    server.route = [this, body = QJsonDocument(QJsonObject{{"id", discId}, {"releases", releases}}).toJson()](
                       const QString &path) {
      if (path.startsWith("/release/"))
        return cover;
      return path.startsWith("/ws/2/discid/" + discId) ? TLoopbackServer::Answer{200, body}
                                                       : TLoopbackServer::Answer{404, "none"};
    };
  }
  // A dialog as the menu makes it, shown, its lookup done.
  std::unique_ptr<TfrmCdRipper> Dialog() {
    auto d = std::make_unique<TfrmCdRipper>(frmMain);
    d->show();
    d->ComboDrives->setCurrentIndex(drive);
    d->LookUpTitles();
    return d;
  }
  static void CheckAll(TfrmCdRipper &d) {
    for (int i = 0; i < d.TrackList->topLevelItemCount(); ++i)
      d.TrackList->topLevelItem(i)->setCheckState(0, Qt::Checked);
  }
};

TEST_F(RipTitles, AReleaseNamesAndTagsTheRip) {
  Serve({Release("rel-1", "Album", "1999-05-01", {Medium(1, discId, {"One", "Two/Too"})})});
  auto d = Dialog();
  EXPECT_EQ(d->EditAlbumArtist->text(), "The Band");
  EXPECT_EQ(d->EditAlbum->text(), "Album");
  EXPECT_EQ(d->EditYear->text(), "1999");
  EXPECT_EQ(d->SpinDisc->value(), 1);
  EXPECT_EQ(d->ComboRelease->count(), 1);
  EXPECT_FALSE(d->ComboRelease->isEnabled()) << "nothing to choose";
  EXPECT_EQ(d->TrackList->topLevelItem(1)->text(TfrmCdRipper::ColTitle), "Two/Too");
  EXPECT_EQ(d->TrackList->topLevelItem(1)->text(TfrmCdRipper::ColArtist), "The Band");
  EXPECT_EQ(d->LabTitles->text(), "Titles: from MusicBrainz (disc ID " + discId + ").");

  d->TrackList->topLevelItem(0)->setText(TfrmCdRipper::ColTitle, "First"); // edited before the rip
  CheckAll(*d);
  d->RadioFlac->click();
  d->Button1->click();
  EXPECT_TRUE(prompts.BoxCaptions().isEmpty()) << prompts.BoxCaptions().join(",").toStdString();

  const QString album = out + "The Band/Album/";
  ASSERT_TRUE(QFile::exists(album + "01 - First.flac")) << QDir(album).entryList().join(",").toStdString();
  ASSERT_TRUE(QFile::exists(album + "02 - Two_Too.flac"));
  const QMap<QString, QString> tags = TagLibFields(album + "02 - Two_Too.flac");
  const std::pair<const char *, QString> expected[] = {
      {"TITLE", "Two/Too"}, {"ARTIST", "The Band"}, {"ALBUM", "Album"}, {"ALBUMARTIST", "The Band"},
      {"TRACKNUMBER", "2"}, {"TRACKTOTAL", "2"}, {"DISCNUMBER", "1"}, {"DISCTOTAL", "1"},
      {"DATE", "1999-05-01"}, {"ISRC", "GBAAA0000002"}, // the disc's own
      {"MUSICBRAINZ_ALBUMID", "rel-1"}, {"MUSICBRAINZ_RELEASEGROUPID", "group-rel-1"},
      {"MUSICBRAINZ_TRACKID", "rec-2"}, {"MUSICBRAINZ_RELEASETRACKID", "track-2"},
      {"MUSICBRAINZ_ALBUMARTISTID", "band-id"}, {"MUSICBRAINZ_DISCID", discId}};
  const QMap<QString, QString> probed = FfprobeFields(album + "02 - Two_Too.flac");
  // ffmpeg gives a few of the Vorbis names its own.
  const QMap<QString, QString> ffmpegName{
      {"ALBUMARTIST", "ALBUM_ARTIST"}, {"TRACKNUMBER", "TRACK"}, {"DISCNUMBER", "DISC"}};
  for (const auto &[key, value] : expected) {
    EXPECT_EQ(tags.value(key), value) << key;
    EXPECT_EQ(probed.value(ffmpegName.value(key, key)), value) << key << " as ffprobe reads it";
  }
  EXPECT_EQ(TagLibFields(album + "01 - First.flac").value("TITLE"), "First");

  // The log and CUE sheet go beside the tracks, named after the album.
  ASSERT_TRUE(QFile::exists(album + "Album.log"));
  EXPECT_TRUE(ReadBytes(album + "Album.log").contains("Titles: from MusicBrainz (disc ID " + discId.toUtf8()));
  const QByteArray cue = ReadBytes(album + "Album.cue");
  for (const QByteArray &line : QList<QByteArray>{"TITLE \"Album\"", "PERFORMER \"The Band\"", "REM DATE 1999",
                                "REM MUSICBRAINZ_ALBUMID rel-1", "REM MUSICBRAINZ_DISCID " + discId.toUtf8(),
                                "FILE \"01 - First.flac\"", "    TITLE \"First\"",
                                "    REM MUSICBRAINZ_TRACKID rec-2", "    ISRC GBAAA0000002"})
    EXPECT_TRUE(cue.contains(line)) << line.toStdString() << "\n" << cue.toStdString();
}

TEST_F(RipTitles, AnMp3CarriesTheIdsAsTaggersNameThem) {
  Serve({Release("rel-1", "Album", "2001", {Medium(1, discId, {"One", "Two"})})});
  auto d = Dialog();
  d->TrackList->topLevelItem(0)->setCheckState(0, Qt::Checked);
  d->Button1->click();
  const QString mp3 = out + "The Band/Album/01 - One.mp3";
  ASSERT_TRUE(QFile::exists(mp3));
  const QMap<QString, QString> tags = TagLibFields(mp3);
  EXPECT_EQ(tags.value("MUSICBRAINZ_ALBUMID"), "rel-1");
  EXPECT_EQ(tags.value("MUSICBRAINZ_TRACKID"), "rec-1") << "the UFID frame";
  EXPECT_EQ(tags.value("TRACKNUMBER"), "1/2");
  EXPECT_EQ(tags.value("ALBUMARTIST"), "The Band");
  EXPECT_EQ(tags.value("DATE"), "2001");
  const QMap<QString, QString> probed = FfprobeFields(mp3);
  EXPECT_EQ(probed.value("MUSICBRAINZ ALBUM ID"), "rel-1");
  EXPECT_EQ(probed.value("TSRC"), "GBAAA0000001");
  EXPECT_EQ(probed.value("DISC"), "1/1");
}

TEST_F(RipTitles, TheChosenReleaseIsKeptForTheDisc) {
  Serve({Release("rel-1", "Album", "1999", {Medium(1, discId, {"One", "Two"})}),
         Release("rel-2", "Album (Deluxe)", "2010",
                 {Medium(1, "otherDisc", {"A", "B", "C"}), Medium(2, discId, {"Bonus 1", "Bonus 2"})})});
  {
    auto d = Dialog();
    ASSERT_EQ(d->ComboRelease->count(), 2);
    EXPECT_TRUE(d->ComboRelease->isEnabled());
    EXPECT_EQ(d->ComboRelease->itemText(0), QString::fromUtf8("Album \u2014 The Band (1999, GB, CD)"));
    EXPECT_EQ(d->ComboRelease->itemText(1),
              QString::fromUtf8("Album (Deluxe) \u2014 The Band (2010, GB, CD, disc 2/2)"));
    d->ComboRelease->setCurrentIndex(1);
    EXPECT_EQ(d->EditAlbum->text(), "Album (Deluxe)");
    EXPECT_EQ(d->SpinDisc->value(), 2);
    EXPECT_EQ(d->SpinDiscs->value(), 2);
    EXPECT_EQ(d->TrackList->topLevelItem(0)->text(TfrmCdRipper::ColTitle), "Bonus 1");
    CheckAll(*d);
    d->RadioWav->click();
    d->Button1->click();
    // Several discs: the default template puts the disc before the track.
    EXPECT_TRUE(QFile::exists(out + "The Band/Album (Deluxe)/2-01 - Bonus 1.wav"));
    EXPECT_EQ(TagLibFields(out + "The Band/Album (Deluxe)/2-02 - Bonus 2.wav").value("DISCNUMBER"), "2/2");
  }
  server.asked.clear();
  auto again = Dialog();
  EXPECT_TRUE(server.asked.isEmpty()) << "the answer was kept";
  EXPECT_EQ(again->ComboRelease->currentIndex(), 1) << "the choice was kept";
  EXPECT_EQ(again->EditAlbum->text(), "Album (Deluxe)");
}

TEST_F(RipTitles, WithoutTitlesTheTrackFileNamesStand) {
  // Neither service knows the disc: its CD-Text gives the titles. Emptied
  // by the user, no title is known and the rip is named as always.
  auto d = Dialog();
  EXPECT_EQ(d->Lookup().source, TTitleLookup::CdText);
  EXPECT_EQ(d->EditAlbum->text(), "Test Disc");
  EXPECT_EQ(d->TrackList->topLevelItem(0)->text(TfrmCdRipper::ColTitle), "Song 1");
  EXPECT_EQ(server.asked.filter("/cddb.cgi?cmd=cddb+query").size(), 1);
  d->EditAlbum->clear();
  for (int i = 0; i < 2; ++i)
    d->TrackList->topLevelItem(i)->setText(TfrmCdRipper::ColTitle, "");
  d->TrackList->topLevelItem(0)->setCheckState(0, Qt::Checked);
  d->RadioWav->click();
  d->Button1->click();
  EXPECT_TRUE(QFile::exists(out + "Track01.wav"));
  const QStringList logs = QDir(out).entryList({"*.log"});
  ASSERT_EQ(logs.size(), 1);
  EXPECT_TRUE(logs[0].startsWith("002-")) << "named by the disc ID, as before";
}

TEST_F(RipTitles, NothingIsReplacedUnasked) {
  Serve({Release("rel-1", "Album", "1999", {Medium(1, discId, {"One", "Two"})})});
  const QString album = out + "The Band/Album/";
  const QByteArray mine = "the user's own file";
  struct Case {
    const char *name;
    int answer; // Overwrite, Skip those, Cancel
    bool firstKept, secondWritten, sideFilesKept, dialogOpen;
  } cases[] = {
      {"overwrite", 0, false, true, false, false},
      {"skip those", 1, true, true, true, false},
      {"cancel", 2, true, false, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QDir(out).removeRecursively();
    QDir().mkpath(album);
    WriteBytes(album + "01 - One.wav", mine);
    WriteBytes(album + "Album.log", mine);
    prompts.shown.clear();
    prompts.boxAnswers = {c.answer};
    auto d = Dialog();
    CheckAll(*d);
    d->RadioWav->click();
    d->Button1->click();
    ASSERT_GE(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].kind, "choice");
    EXPECT_EQ(prompts.shown[0].caption, "Files Already There");
    EXPECT_TRUE(prompts.shown[0].text.contains(album + "01 - One.wav\n" + album + "Album.log\n"))
        << prompts.shown[0].text.toStdString();
    EXPECT_TRUE(prompts.shown[0].text.endsWith("[Overwrite|Skip those|Cancel]"));
    EXPECT_EQ(ReadBytes(album + "01 - One.wav") == mine, c.firstKept);
    EXPECT_EQ(QFile::exists(album + "02 - Two.wav"), c.secondWritten);
    EXPECT_EQ(ReadBytes(album + "Album.log") == mine, c.sideFilesKept);
    EXPECT_EQ(QFile::exists(album + "Album.cue"), c.secondWritten && !c.sideFilesKept);
    EXPECT_EQ(d->isVisible(), c.dialogOpen);
  }
  // A rip into an empty folder asks nothing.
  QDir(out).removeRecursively();
  prompts.shown.clear();
  auto d = Dialog();
  CheckAll(*d);
  d->Button1->click();
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].caption, "Rip Finished") << "the summary only";
}

// How many pictures a file holds as ffprobe sees them: its attached pictures.
int AttachedPictures(const QString &path) {
  QProcess p;
  p.start("ffprobe", {"-v", "error", "-show_streams", "-of", "json", path});
  p.waitForFinished(20000);
  int n = 0;
  for (const QJsonValue &st : QJsonDocument::fromJson(p.readAllStandardOutput()).object()["streams"].toArray())
    n += st.toObject()["disposition"].toObject()["attached_pic"].toInt();
  return n;
}

TEST_F(RipTitles, TheCoverIsKeptBesideAndEmbedded) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QBuffer jpeg;
  jpeg.open(QIODevice::WriteOnly);
  picture.save(&jpeg, "JPEG");
  Serve({Release("rel-1", "Album", "1999", {Medium(1, discId, {"One", "Two"})})});
  struct Case {
    const char *name;
    TLoopbackServer::Answer answer;
    bool setting, expected;
    const char *logLine;
  } cases[] = {
      {"a cover", {200, jpeg.data()}, true, true, "Cover art: the release's front cover from the Cover Art Archive."},
      {"none", {404, "Not Found"}, true, false, "Cover art: none for this release."},
      {"no picture", {200, "<html>"}, true, false, "Cover art: the answer is no picture."},
      {"the setting off", {200, jpeg.data()}, false, false, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QDir(out).removeRecursively();
    cover = c.answer;
    TRipSettings settings = TRipSettings::Load(*Reg);
    settings.CoverArt = c.setting;
    settings.Save(*Reg);
    server.asked.clear();
    for (const bool flac : {true, false}) {
      auto d = Dialog();
      d->TrackList->topLevelItem(0)->setCheckState(0, Qt::Checked);
      (flac ? d->RadioFlac : d->RadioMP3)->click();
      prompts.boxAnswers = {0};
      d->Button1->click();
    }
    EXPECT_TRUE(prompts.BoxCaptions().isEmpty()) << "a missing cover is no error";
    const QString album = out + "The Band/Album/";
    EXPECT_EQ(QFile::exists(album + "cover.jpg"), c.expected);
    if (c.expected)
      EXPECT_EQ(ReadBytes(album + "cover.jpg"), jpeg.data());
    for (const char *file : {"01 - One.flac", "01 - One.mp3"})
      EXPECT_EQ(AttachedPictures(album + file), c.expected ? 1 : 0) << file;
    EXPECT_EQ(server.asked.filter("/release/rel-1/front-500").size(), c.setting ? 2 : 0);
    if (c.logLine)
      EXPECT_TRUE(ReadBytes(album + "Album.log").contains(c.logLine));
  }
  // A cover.jpg of the user's own stays; the tracks still carry the release's.
  cover = {200, jpeg.data()};
  TRipSettings on = TRipSettings::Load(*Reg);
  on.CoverArt = true;
  on.Save(*Reg);
  const QString album = out + "The Band/Album/";
  WriteBytes(album + "cover.jpg", "mine");
  auto d = Dialog();
  d->TrackList->topLevelItem(1)->setCheckState(0, Qt::Checked);
  d->RadioFlac->click();
  prompts.boxAnswers = {0}; // the log of the rip before is replaced
  d->Button1->click();
  EXPECT_EQ(ReadBytes(album + "cover.jpg"), "mine");
  EXPECT_EQ(AttachedPictures(album + "02 - Two.flac"), 1);
  EXPECT_TRUE(ReadBytes(album + "Album.log").contains("cover.jpg was there already and is kept."));
}

TEST_F(RipTitles, TheEndOfARipIsSeen) {
  Serve({Release("rel-1", "Album", "1999", {Medium(1, discId, {"One", "Two"})})});
  TScopedEnv ar{"KORVANE_ACCURATERIP_URL", server.Base().toUtf8() + "/"};
  QString titleWhileAsked;
  server.onAsked = [&] {
    if (server.asked.last().contains("dBAR-"))
      titleWhileAsked = frmProgress->windowTitle();
  };
  auto d = Dialog();
  CheckAll(*d);
  d->RadioWav->click();
  d->Button1->click();
  EXPECT_EQ(titleWhileAsked, QString::fromUtf8("Asking the AccurateRip database\u2026"));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].caption, "Rip Finished");
  const QString album = out + "The Band/Album";
  EXPECT_EQ(prompts.shown[0].text, "Track 01: Not present\nTrack 02: Not present\n\nFolder: " + album +
                                       "\nLog: Album.log\n[OK]");
  const QByteArray log = ReadBytes(album + "/Album.log");
  EXPECT_TRUE(log.contains("\n2 of 2 tracks not accurately ripped\nLog checksum: ")) << log.toStdString();

  // A failed track names itself and the cause; no summary follows.
  prompts.shown.clear();
  QDir(out).removeRecursively();
  QDir().mkpath(out);
  WriteBytes(out + "The Band", "a file where the album's folder goes");
  auto again = Dialog();
  CheckAll(*again);
  again->Button1->click();
  ASSERT_EQ(prompts.BoxCaptions(), QStringList{"Process Error"});
  EXPECT_TRUE(prompts.shown.back().text.contains("Error Code: \r\nTrack 01: Destination File: "))
      << prompts.shown.back().text.toStdString();
  EXPECT_FALSE(prompts.shown.back().text.endsWith("Destination File: "));
}

TEST_F(RipTitles, DiscAfterDiscTheRipperKeepsItsChoices) {
  Serve({Release("rel-1", "Album", "1999", {Medium(1, discId, {"One", "Two"})})});
  auto d = Dialog();
  EXPECT_TRUE(d->RadioMP3->isChecked());
  EXPECT_TRUE(d->CheckLibrary->isChecked());
  EXPECT_FALSE(d->EditFolder->isReadOnly()) << "the folder can be typed";
  // Ctrl+A ticks every track, except in an edit box, where it selects the text.
  d->EditAlbum->setFocus();
  QTest::keyClick(d->EditAlbum, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(d->TrackList->topLevelItem(0)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(d->EditAlbum->selectedText(), "Album");
  d->TrackList->setFocus();
  QTest::keyClick(d->TrackList, Qt::Key_A, Qt::ControlModifier);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(d->TrackList->topLevelItem(i)->checkState(0), Qt::Checked);

  const QString typed = dir.path() + "/typed/";
  d->EditFolder->setText(typed);
  d->RadioFlac->click();
  d->Button1->click();
  // The ripped tracks are library records, with the titles they were ripped with.
  const QString one = typed + "The Band/Album/01 - One.flac";
  ASSERT_TRUE(QFile::exists(one));
  EXPECT_EQ(ListMgr->ListIni.ReadString(one, "Title", ""), "One");
  EXPECT_EQ(ListMgr->ListIni.ReadString(one, "Artist", ""), "The Band");
  EXPECT_EQ(ListMgr->ListIni.ReadString(one, "Album", ""), "Album");

  auto next = Dialog();
  EXPECT_EQ(next->EditFolder->text(), typed);
  EXPECT_TRUE(next->RadioFlac->isChecked());
  EXPECT_FALSE(next->ComboBitrate->isEnabled());
  next->CheckLibrary->setChecked(false);
  next->TrackList->topLevelItem(1)->setCheckState(0, Qt::Checked);
  next->EditAlbum->setText("Other");
  next->Button1->click();
  EXPECT_TRUE(QFile::exists(typed + "The Band/Other/02 - Two.flac"));
  EXPECT_FALSE(ListMgr->ListIni.SectionExists(typed + "The Band/Other/02 - Two.flac")) << "not asked for";
  EXPECT_FALSE(Dialog()->CheckLibrary->isChecked());
}

TEST_F(RipTitles, TheFirstFolderIsTheMusicFolder) {
  QTemporaryDir home;
  QDir().mkpath(home.path() + "/config");
  QDir().mkpath(home.path() + "/Tunes");
  WriteBytes(home.path() + "/config/user-dirs.dirs",
             QString("XDG_MUSIC_DIR=\"%1/Tunes\"\n").arg(home.path()).toUtf8());
  TScopedEnv h{"HOME", home.path().toUtf8()}, c{"XDG_CONFIG_HOME", (home.path() + "/config").toUtf8()};
  ListMgr->RipPath = ListMgr->AppPath + "Ripped/"; // the program's own, as at the first start
  EXPECT_EQ(TfrmCdRipper::StartFolder(), home.path() + "/Tunes/");
  ListMgr->RipPath = out; // a folder the preferences name comes first
  EXPECT_EQ(TfrmCdRipper::StartFolder(), out);
  QDir(home.path() + "/Tunes").removeRecursively();
  ListMgr->RipPath = ListMgr->AppPath + "Ripped/";
  EXPECT_EQ(TfrmCdRipper::StartFolder(), ListMgr->AppPath + "Ripped/") << "no music folder";
}

TEST_F(RipTitles, ClosingTheDialogEndsTheLookup) {
  server.route = [](const QString &) { return TLoopbackServer::Answer{200, "", true}; };
  auto d = std::make_unique<TfrmCdRipper>(frmMain);
  d->show();
  d->ComboDrives->setCurrentIndex(drive);
  server.onAsked = [&] { QTimer::singleShot(10, d.get(), [&] { d->Button2->click(); }); };
  QElapsedTimer t;
  t.start();
  d->LookUpTitles();
  EXPECT_LT(t.elapsed(), 5000) << "no wait for the 10 s timeout";
  EXPECT_FALSE(d->LookingUp());
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(server.asked.size(), 1) << "nothing more is asked";
  EXPECT_EQ(d->ComboRelease->count(), 0);
}

} // namespace

namespace {

// A disc that hides 200 sectors of audio before track 1's INDEX 01.
class HiddenTrack : public ::testing::Test {
protected:
  TSilentAudio silent;
  TScriptedPrompts prompts;
  QTemporaryDir dir;
  QByteArray hidden = CdSamples(200, 7), one = CdSamples(150, 1), two = CdSamples(225, 2);
  QString cue = [this] {
    WriteBytes(dir.path() + "/h.bin", hidden + one + two);
    const QString path = dir.path() + "/h.cue";
    WriteBytes(path, "PERFORMER \"Band\"\r\nTITLE \"Disc\"\r\nFILE \"h.bin\" BINARY\r\n"
                     "  TRACK 01 AUDIO\r\n    TITLE \"Song 1\"\r\n    INDEX 00 00:00:00\r\n"
                     "    INDEX 01 00:02:50\r\n  TRACK 02 AUDIO\r\n    TITLE \"Song 2\"\r\n"
                     "    INDEX 01 00:04:50\r\n");
    return path;
  }();
  TCdImagesEnv env{{cue}};
  TTestModules modules;
  int drive = FirstImageDrive(1);
  QString out = dir.path() + "/out/";
};

TEST_F(HiddenTrack, IsRippedAsTrack00AndTheSheetKeepsItBeforeTrack1) {
  QDir().mkpath(out);
  ListMgr->RipPath = out;
  auto d = std::make_unique<TfrmCdRipper>(frmMain);
  d->show();
  d->ComboDrives->setCurrentIndex(drive);
  d->LookUpTitles();
  ASSERT_EQ(d->TrackList->topLevelItemCount(), 3);
  EXPECT_EQ(d->TrackList->topLevelItem(0)->text(0), cue + "/Track00.cda");
  EXPECT_EQ(d->TrackList->topLevelItem(0)->data(0, TfrmCdRipper::BytesRole).toLongLong(), 200 * 2352);
  // The titles are the audio tracks': the hidden track has none of its own.
  const QStringList titles = {"Hidden Track", "Song 1", "Song 2"};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(d->TrackList->topLevelItem(i)->text(TfrmCdRipper::ColTitle), titles[i]);
  d->CheckAllTracks();
  d->RadioWav->click();
  d->Button1->click();
  ASSERT_TRUE(prompts.BoxCaptions().isEmpty()) << prompts.BoxCaptions().join(",").toStdString();

  // Its own file, with the samples before track 1; track 1's file is its own.
  out += "Band/Disc/";
  EXPECT_TRUE(ReadBytes(out + "00 - Hidden Track.wav").mid(44, hidden.size()) == hidden);
  EXPECT_TRUE(ReadBytes(out + "01 - Song 1.wav").mid(44, one.size()) == one);

  // A burn from the sheet: track 1's INDEX 00 opens the hidden track's file,
  // so the disc it makes hides the same audio before track 1.
  const QStringList sheets = QDir(out).entryList({"*.cue"});
  ASSERT_EQ(sheets.size(), 1);
  const QByteArray text = ReadBytes(out + sheets[0]);
  EXPECT_TRUE(text.contains("FILE \"00 - Hidden Track.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"Song 1\"\r\n"
                            "    PERFORMER \"Band\"\r\n    INDEX 00 00:00:00\r\n"
                            "FILE \"01 - Song 1.wav\" WAVE\r\n    INDEX 01 00:00:00\r\n"))
      << text.toStdString();
  EXPECT_FALSE(text.contains("PREGAP"));
  QString why;
  const std::optional<CueSheet::TSheet> burn = CueSheet::Read(out + sheets[0], &why);
  ASSERT_TRUE(burn) << why.toStdString();
  const CdAudio::TTocTrack &first = burn->toc.tracks.front();
  EXPECT_EQ(first.number, 1);
  EXPECT_EQ(first.start, 200);
  EXPECT_EQ(first.pregap, 200);
  EXPECT_EQ(CdAudio::HiddenTrack(burn->toc)->length, 200);
  EXPECT_TRUE(ReadBytes(out + sheets[0].chopped(4) + ".log").contains("Hidden track before track 1: 00:02:50 (mm:ss:ff), ripped as track 00"));
}

} // namespace
