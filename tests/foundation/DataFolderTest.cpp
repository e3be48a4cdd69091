// Where the user's files live: in a program folder the user may write to, or
// in $XDG_DATA_HOME/korvane/ beside a shared install, filled on its first start.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "app/Application.h"
#include "app/Hlpmod.h"
#include "app/Main.h"
#include "library/Playlist.h"
#include "platform/base/DataFolder.h"
#include "skins/Skinsdata.h"

namespace {

const QByteArray kShippedSkins = "[Settings]\r\nLastSkin=0\r\n\r\n[Skin0]\r\nPlayName=play0.jpg\r\n";
const QByteArray kOldLibrary = "[/music/a.wav]\r\nArtist=Ann\r\nAlbum=First\r\nTitle=a\r\n\r\n";

// An install the user cannot write to, with its shipped files, and a home of
// the user's own; the seam says which folders are writable.
class SharedInstall : public ::testing::Test {
protected:
  TTempProgramDir temp;
  QString program, dataHome;
  QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
  bool programWritable = false;

  void SetUp() override {
    program = temp.Path("usr/lib/korvane/");
    dataHome = temp.Path("home/.local/share");
    temp.WriteFile("usr/lib/korvane/Skins/skindata.dat", kShippedSkins);
    temp.WriteFile("usr/lib/korvane/Skins/play0.jpg", "shipped");
    temp.WriteFile("usr/lib/korvane/help/root/default.html", "<html></html>");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    SetFolderWritable([this](const QString &f) { return f != program || programWritable; });
  }
  void TearDown() override {
    SetFolderWritable({});
    qputenv("XDG_DATA_HOME", oldDataHome);
  }
  QString Data(const QString &rel) const { return dataHome + "/korvane/" + rel; }
};

TEST_F(SharedInstall, TheSeamChoosesThePortableOrThePerUserLayout) {
  struct Case {
    bool writable;
    QString data;
  } cases[] = {{true, program}, {false, dataHome + "/korvane/"}};
  for (const Case &c : cases) {
    programWritable = c.writable;
    const TProgramFolders f = ProgramFoldersFor(program);
    EXPECT_EQ(f.Program, program);
    EXPECT_EQ(f.Data, c.data) << "writable " << c.writable;
    EXPECT_EQ(f.PerUser(), !c.writable);
  }
  // A portable install is left as it is: nothing appears in the user's home.
  programWritable = true;
  QString why;
  EXPECT_TRUE(FillDataFolder(ProgramFoldersFor(program), &why));
  EXPECT_FALSE(QFileInfo::exists(dataHome + "/korvane"));
}

TEST_F(SharedInstall, TheFirstStartCopiesTheKeptFilesAndLaterStartsKeepTheUsers) {
  // A portable install with a library that was made read-only.
  temp.WriteFile("usr/lib/korvane/deflist.dat", kOldLibrary);
  QFile::setPermissions(program + "deflist.dat", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  const TProgramFolders f = ProgramFoldersFor(program);
  QString why;
  ASSERT_TRUE(FillDataFolder(f, &why)) << why.toStdString();
  EXPECT_EQ(temp.ReadFile("home/.local/share/korvane/Skins/skindata.dat"), kShippedSkins);
  EXPECT_EQ(temp.ReadFile("home/.local/share/korvane/deflist.dat"), kOldLibrary);
  EXPECT_TRUE(QFileInfo(Data("deflist.dat")).permissions() & QFile::WriteOwner)
      << "the program saves into the user's copy";
  EXPECT_FALSE(QFileInfo::exists(Data("Skins/play0.jpg"))) << "pictures stay in the install";
  EXPECT_EQ(temp.ReadFile("usr/lib/korvane/deflist.dat"), kOldLibrary) << "the old place keeps its library";

  temp.WriteFile("home/.local/share/korvane/deflist.dat", "mine");
  temp.WriteFile("home/.local/share/korvane/Skins/skindata.dat", "my skins");
  ASSERT_TRUE(FillDataFolder(f, &why));
  EXPECT_EQ(temp.ReadFile("home/.local/share/korvane/deflist.dat"), "mine");
  EXPECT_EQ(temp.ReadFile("home/.local/share/korvane/Skins/skindata.dat"), "my skins");
  EXPECT_EQ(QDir(Data("")).entryList(QDir::Files | QDir::Hidden), QStringList{"deflist.dat"})
      << "no temporary left beside it";
}

TEST_F(SharedInstall, ADataFolderThatCannotBeMadeIsToldByName) {
  temp.WriteFile("home/.local/share", "a file where the folder should be");
  QString why;
  EXPECT_FALSE(FillDataFolder(ProgramFoldersFor(program), &why));
  EXPECT_TRUE(why.contains(dataHome + "/korvane")) << why.toStdString();
}

TEST_F(SharedInstall, TheModulesWriteToTheUsersFolderAndReadTheInstall) {
  temp.WriteFile("usr/lib/korvane/deflist.dat", kOldLibrary);
  const TProgramFolders f = ProgramFoldersFor(program);
  QString why;
  ASSERT_TRUE(FillDataFolder(f, &why));
  {
    TModules modules(f, temp.SettingsFile());
    EXPECT_EQ(ListMgr->ListFile, Data("deflist.dat"));
    EXPECT_TRUE(QFileInfo(Data("Ripped")).isDir());
    EXPECT_EQ(frmMain->Tree->topLevelItemCount(), 1) << "the old library's artist";
    EXPECT_EQ(HelpMod->HelpFile, program + "help/");
    EXPECT_EQ(Skins->SkinFile, Data("Skins/skindata.dat"));
    Skins->LoadSkin(0);
    EXPECT_EQ(Skins->PlayName, program + "Skins/play0.jpg");
    EXPECT_EQ(Skins->FilesName, program + "Skins/files0.jpg");
    // A picture the user put beside their skin file is theirs to use.
    temp.WriteFile("home/.local/share/korvane/Skins/play0.jpg", "mine");
    Skins->LoadSkin(0);
    EXPECT_EQ(Skins->PlayName, Data("Skins/play0.jpg"));
    Skins->SkinNumber = 3;
    Skins->SaveSkin();
  }
  EXPECT_TRUE(temp.ReadFile("home/.local/share/korvane/Skins/skindata.dat").contains("LastSkin=3"));
  EXPECT_EQ(temp.ReadFile("usr/lib/korvane/Skins/skindata.dat"), kShippedSkins);
  EXPECT_FALSE(QFileInfo::exists(program + "Ripped"));
}

} // namespace
