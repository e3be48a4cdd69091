// The shell items: the desktop entries written for WAV and MP3 files and the
// program's own, checked with the desktop's tools and started by a real
// launcher from program folders whose names need quoting.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <stdexcept>

#include "DesktopFixtures.h"
#include "TestHelpers.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/InstanceGuard.h"
#include "settings/Regdata.h"

namespace {

struct ShellItems : ::testing::Test {
  TDataHome home;
  TTempProgramDir temp;
  TReg reg{temp.SettingsFile()};

  QString Entry(const QString &name) const { return home.Path("applications/" + name); }
  QString WavEntry() const { return Entry("korvane-play-wav.desktop"); }
  QString Mp3Entry() const { return Entry("korvane-play-mp3.desktop"); }
  QString MoreEntry() const { return Entry("korvane-play-more.desktop"); }
  QString OwnEntry() const { return Entry("io.github.korvane.Korvane.desktop"); }
  QStringList Lines(const QString &file) const {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
      return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  // A stand-in program that records the arguments it was started with, NUL
  // separated, in the file named by KORVANE_TEST_ARGS.
  QString MakeRecorder(const QString &folder) const {
    QDir().mkpath(folder);
    const QString exe = folder + "/korvane";
    QFile f(exe);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(#!/bin/sh
printf '%s\000' "$0" "$@" > "$KORVANE_TEST_ARGS"
)");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return exe;
  }
  // Starts the entry with one file the way a desktop launcher does.
  QStringList Launch(const QString &entry, const QString &file) const {
    const QString out = temp.Path("args");
    QFile::remove(out);
    qputenv("KORVANE_TEST_ARGS", out.toUtf8());
    TToolRun r = RunTool("gio", {"launch", entry, file});
    EXPECT_EQ(r.rc, 0) << r.output.toStdString();
    WaitFor(10000, [&] { return QFileInfo(out).size() > 0; });
    WaitFor(50); // the recorder's write has finished by now
    QStringList args = QString::fromUtf8(temp.ReadFile("args")).split(QChar(0));
    if (!args.isEmpty() && args.last().isEmpty())
      args.removeLast();
    return args;
  }
  QStringList RegisteredFor(const QString &mime) const {
    return RunTool("gio", {"mime", mime}).output.split('\n');
  }
};

TEST_F(ShellItems, EntriesStartTheProgramFromAnyFolderName) {
  struct Case {
    const char *folder;
    bool launch; // GLib finds no program whose path holds "%", so those are only read back
  } cases[] = {
      {R"(Music "$HOME" `x`)", true},
      {R"(back\slash and 'single' quotes)", true},
      {"semi;colon & pipe | <angle> *star? #hash ~tilde (paren)", true},
      {"line\nbreak\tand tab", true},
      {"100% %f %%", false},
  };
  const QString song = temp.Path("a song's \"name\" $1.wav");
  temp.WriteFile(QFileInfo(song).fileName(), "");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.folder);
    const QString exe = MakeRecorder(temp.Path(c.folder));
    reg.SetProgramFile(exe);
    reg.SetWavShellItem(true);
    reg.SetMp3ShellItem(true);
    EXPECT_TRUE(reg.WavShellItemExists());
    EXPECT_TRUE(reg.Mp3ShellItemExists());
    for (const QString &entry : {WavEntry(), Mp3Entry(), MoreEntry(), OwnEntry()}) {
      SCOPED_TRACE(entry.toStdString());
      EXPECT_EQ(ValidateEntry(entry), "");
      if (c.launch) {
        EXPECT_EQ(Launch(entry, song), QStringList({exe, song}));
      }
    }
  }
}

TEST_F(ShellItems, KorvaneStartedByAnEntryHandsItsFileToTheRunningOne) {
  // This test is the running instance, in a runtime folder of its own.
  const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
  QDir().mkpath(temp.Path("run"));
  QFile::setPermissions(temp.Path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(temp.Path("run")));
  QStringList handedOver;
  {
    TInstanceGuard guard;
    ASSERT_TRUE(guard.Listen());
    guard.OnHandOver = [&](quint32, const QByteArray &data) {
      handedOver << QString::fromUtf8(data);
      return 1;
    };
    const QString folder = temp.Path(R"(Music "$HOME" `x`)");
    CopyProgramDir(folder);
    reg.SetProgramFile(folder + "/korvane");
    reg.SetMp3ShellItem(true);
    const QString song = temp.Path("the song.mp3");
    temp.WriteFile("the song.mp3", "");
    TToolRun r = RunTool("gio", {"launch", Mp3Entry(), song});
    EXPECT_EQ(r.rc, 0) << r.output.toStdString();
    // Generous: the point is that the file arrives, not how fast.
    WaitFor(20000, [&] { return !handedOver.isEmpty(); });
    EXPECT_EQ(handedOver, QStringList{song});
  }
  qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

TEST_F(ShellItems, EachTypeHasItsEntryAndTheProgramKeepsItsOwn) {
  reg.SetProgramFile(MakeRecorder(temp.Path("bin"))); // GLib lists only programs that exist
  reg.SetWavShellItem(true);
  EXPECT_TRUE(Lines(WavEntry()).contains("Name=Play With Korvane"));
  EXPECT_TRUE(Lines(WavEntry()).contains("MimeType=audio/x-wav;audio/wav;audio/vnd.wave;"));
  EXPECT_TRUE(Lines(WavEntry()).contains("NoDisplay=true"));
  EXPECT_FALSE(QFile::exists(Mp3Entry()));
  EXPECT_FALSE(reg.Mp3ShellItemExists());

  reg.SetMp3ShellItem(true);
  EXPECT_TRUE(Lines(Mp3Entry()).contains("MimeType=audio/mpeg;audio/mp3;"));
  // The other compressed formats come with it.
  EXPECT_TRUE(Lines(MoreEntry()).contains(
      "MimeType=audio/flac;audio/x-flac;audio/mp4;audio/x-m4a;audio/aac;audio/ogg;audio/opus;"
      "audio/x-vorbis+ogg;audio/x-wavpack;audio/x-ape;audio/x-musepack;audio/x-aiff;audio/x-ms-wma;"));
  for (const char *type : {"audio/x-m4a", "audio/ogg", "audio/opus", "audio/x-ms-wma"})
    EXPECT_TRUE(RegisteredFor(type).contains("\tkorvane-play-more.desktop")) << type;
  EXPECT_TRUE(RegisteredFor("audio/mpeg").contains("\tkorvane-play-mp3.desktop"));
  EXPECT_TRUE(RegisteredFor("audio/x-wav").contains("\tkorvane-play-wav.desktop"));

  const QStringList own = Lines(OwnEntry());
  EXPECT_TRUE(own.contains("Name=Korvane"));
  EXPECT_TRUE(own.contains("Categories=AudioVideo;Audio;Player;"));
  EXPECT_TRUE(own.contains("Icon=" + temp.Path("bin/korvane.svg")));
  EXPECT_FALSE(own.join('\n').contains("NoDisplay")) << "the launcher is visible";
  EXPECT_FALSE(own.join('\n').contains("MimeType"))
      << "only the shell items offer the program for a file type";

  reg.SetWavShellItem(false);
  reg.SetMp3ShellItem(false);
  EXPECT_FALSE(QFile::exists(WavEntry()));
  EXPECT_FALSE(QFile::exists(Mp3Entry()));
  EXPECT_FALSE(QFile::exists(MoreEntry()));
  EXPECT_FALSE(reg.WavShellItemExists());
  EXPECT_FALSE(reg.Mp3ShellItemExists());
  EXPECT_FALSE(RegisteredFor("audio/mpeg").contains("\tkorvane-play-mp3.desktop"));
  EXPECT_EQ(Lines(OwnEntry()), own) << "the program's own entry stays";
}

TEST_F(ShellItems, RemovingWhatWasNeverAddedStillWritesTheProgramsEntry) {
  // An earlier version's entry for this program, under its short name, makes way.
  QDir().mkpath(home.Path("applications"));
  QFile old(Entry("korvane.desktop"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write(("[Desktop Entry]\nExec=" + ExecCommandLine(temp.Path("bin/korvane")) + "\n").toUtf8());
  old.close();
  reg.SetProgramFile(temp.Path("bin/korvane"));
  reg.SetWavShellItem(false);
  EXPECT_FALSE(QFile::exists(WavEntry()));
  EXPECT_TRUE(Lines(OwnEntry()).contains("Exec=\"" + temp.Path("bin/korvane") + "\" %f"));
  EXPECT_FALSE(QFile::exists(Entry("korvane.desktop"))) << "the menu lists the program once";
}

TEST_F(ShellItems, AnItemCountsOnlyWhenItStartsThisProgramFile) {
  reg.SetProgramFile(temp.Path("old/korvane"));
  reg.SetWavShellItem(true);
  reg.SetProgramFile(temp.Path("new/korvane"));
  EXPECT_FALSE(reg.WavShellItemExists()) << "the program was moved";
  reg.SetWavShellItem(true);
  EXPECT_TRUE(reg.WavShellItemExists());
  EXPECT_TRUE(Lines(WavEntry()).contains("Exec=\"" + temp.Path("new/korvane") + "\" %f"));
  EXPECT_TRUE(Lines(OwnEntry()).contains("Exec=\"" + temp.Path("new/korvane") + "\" %f"));

  // Another letter case names another file.
  QFile f(WavEntry());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(("[Desktop Entry]\nExec=\"" + temp.Path("new/Korvane") + "\" %f\n").toUtf8());
  f.close();
  EXPECT_FALSE(reg.WavShellItemExists());
}

TEST_F(ShellItems, AnUnwritableApplicationsFolderIsAnError) {
  // A file where the folder should be: even root cannot write into it.
  QFile blocker(home.Path("applications"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  reg.SetProgramFile(temp.Path("bin/korvane"));
  for (bool add : {true, false}) {
    try {
      reg.SetMp3ShellItem(add);
      ADD_FAILURE() << "no error for add=" << add;
    } catch (const std::runtime_error &e) {
      EXPECT_TRUE(QString(e.what()).startsWith("Failed to set data for '")) << e.what();
    }
  }
  EXPECT_FALSE(reg.Mp3ShellItemExists());
}

} // namespace
