// The skin manager over a temporary program folder: the first start, the five
// skin commands with the shipped skins, the choice surviving a restart, and a
// skin file full of mistakes that still loads.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "app/Main.h"
#include "platform/base/IniFile.h"
#include "platform/ui/ColorText.h"
#include "skins/Skinsdata.h"

namespace {

void WriteJpeg(const TTempProgramDir &dir, const QString &rel, QSize size, const QColor &c) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(c);
  QDir().mkpath(QFileInfo(dir.Path(rel)).path());
  ASSERT_TRUE(img.save(dir.Path(rel), "JPEG", 95)) << rel.toStdString();
}

// JPEG is lossy: a solid fill comes back within a few steps per channel.
bool Near(const QColor &a, const QColor &b) {
  return qAbs(a.red() - b.red()) <= 12 && qAbs(a.green() - b.green()) <= 12 &&
         qAbs(a.blue() - b.blue()) <= 12;
}

QColor Centre(const TImage *img) {
  const QImage i = img->Picture().toImage();
  return i.pixelColor(i.width() / 2, i.height() / 2);
}

QColor Base(QWidget *w) { return w->palette().color(QPalette::Base); }
QColor Text(QWidget *w) { return w->palette().color(QPalette::Text); }
QColor Fore(QWidget *w) { return w->palette().color(QPalette::WindowText); }

struct TPictureSlot {
  const char *file;
  QSize size;
  TImage *TfrmMain::*control;
};

const TPictureSlot kSlots[] = {
    {"files0.jpg", {40, 20}, &TfrmMain::ImgButFiles},
    {"utilities0.jpg", {60, 20}, &TfrmMain::ImgButUtils},
    {"help0.jpg", {40, 20}, &TfrmMain::ImgButHelp},
    {"minimize0.jpg", {20, 20}, &TfrmMain::ImgButMin},
    {"exit0.jpg", {20, 20}, &TfrmMain::ImgButExit},
    {"reverse0.jpg", {81, 20}, &TfrmMain::ImgButReverse},
    {"play0.jpg", {81, 20}, &TfrmMain::ImgButPlay},
    {"pause0.jpg", {81, 20}, &TfrmMain::ImgButPause},
    {"stop0.jpg", {81, 20}, &TfrmMain::ImgButStop},
    {"forward0.jpg", {81, 20}, &TfrmMain::ImgButForward},
};

TEST(Skins, FirstStartWithoutSkinFileShowsTheDefaultsAndCloseWritesThem) {
  TTempProgramDir dir;
  // Ten pictures of ten tints, so each button shows which file it got.
  for (int i = 0; i < 10; ++i)
    WriteJpeg(dir, QString("Skins/") + kSlots[i].file, kSlots[i].size, QColor::fromHsv(i * 36, 200, 200));
  {
    TTestModules m(dir.AppPath(), dir.SettingsFile());
    EXPECT_EQ(Skins->SkinNumber, 0);
    Skins->SaveSkin(); // no skin is current yet: nothing to save
    EXPECT_FALSE(QFile::exists(dir.Path("Skins/skindata.dat")));

    frmMain->show();
    EXPECT_EQ(frmMain->SkinColor, "$00B48246");
    EXPECT_EQ(frmMain->TrimColor, "clBlack");
    EXPECT_EQ(frmMain->FontColor, "clBlack");
    EXPECT_EQ(frmMain->SelectFontColor, "clWhite");
    EXPECT_EQ(frmMain->SelBgColor, "clBlack");
    const QColor steel(0x46, 0x82, 0xB4);
    EXPECT_EQ(frmMain->PToolBar->Color(), steel);
    EXPECT_EQ(Base(frmMain->Tree), steel);
    EXPECT_EQ(Base(frmMain->QueList), steel);
    EXPECT_EQ(Text(frmMain->QueList), QColor(Qt::white));
    EXPECT_EQ(frmMain->PLed->Color(), QColor(Qt::black));
    for (QLabel *l : {frmMain->LabPosition, frmMain->LabFile, frmMain->LabLength})
      EXPECT_EQ(Fore(l), QColor(0, 255, 0));
    for (int i = 0; i < 10; ++i) {
      const TImage *img = frmMain->*kSlots[i].control;
      EXPECT_EQ(img->Picture().size(), kSlots[i].size) << kSlots[i].file;
      EXPECT_TRUE(Near(Centre(img), QColor::fromHsv(i * 36, 200, 200))) << kSlots[i].file;
    }
    frmMain->close();
  }
  EXPECT_EQ(dir.ReadFile("Skins/skindata.dat"), "[Settings]\r\n"
                                                "LastSkin=0\r\n"
                                                "[Skin0]\r\n"
                                                "SkinColor=$00B48246\r\n"
                                                "FontColor=clBlack\r\n"
                                                "SelectFontColor=clWhite\r\n"
                                                "SelBgColor=clBlack\r\n"
                                                "TrimColor=clBlack\r\n"
                                                "LedColor=clBlack\r\n"
                                                "LedFontColor=clLime\r\n"
                                                "QueColor=$00B48246\r\n"
                                                "QueFontColor=clWhite\r\n"
                                                "FilesName=files0.jpg\r\n"
                                                "UtilsName=utilities0.jpg\r\n"
                                                "HelpName=help0.jpg\r\n"
                                                "MinName=minimize0.jpg\r\n"
                                                "ExitName=exit0.jpg\r\n"
                                                "ReverseName=reverse0.jpg\r\n"
                                                "PlayName=play0.jpg\r\n"
                                                "PauseName=pause0.jpg\r\n"
                                                "StopName=stop0.jpg\r\n"
                                                "ForwardName=forward0.jpg\r\n");
}

TEST(Skins, EachShippedSkinDressesTheWholeWindowAndTheChoiceIsRemembered) {
  TTempProgramDir dir;
  const QString shippedDir = BuiltProgramDir() + "/Skins";
  QDirIterator it(shippedDir, QDir::Files);
  while (it.hasNext()) {
    const QString f = it.next();
    QDir().mkpath(dir.Path("Skins"));
    ASSERT_TRUE(QFile::copy(f, dir.Path("Skins/" + QFileInfo(f).fileName())));
  }
  const TIniFile shipped(dir.Path("Skins/skindata.dat"));
  auto colour = [&](int n, const char *key) {
    return StringToColor(shipped.ReadString("Skin" + QString::number(n), key, "none"), Qt::cyan);
  };
  {
    TTestModules m(dir.AppPath(), dir.SettingsFile());
    frmMain->show();
    QAction *commands[] = {frmMain->ActionSkinDef, frmMain->ActionSkinLtBlue,
                           frmMain->ActionSkinGray, frmMain->ActionSkinGreen,
                           frmMain->ActionSkinCoral};
    QImage previous[10];
    for (int n = 0; n < 5; ++n) {
      SCOPED_TRACE(commands[n]->text().toStdString());
      commands[n]->trigger();
      EXPECT_EQ(Skins->SkinNumber, n);
      const QString section = "Skin" + QString::number(n);
      EXPECT_EQ(frmMain->SkinColor, shipped.ReadString(section, "SkinColor", "none"));
      EXPECT_EQ(frmMain->TrimColor, shipped.ReadString(section, "TrimColor", "none"));
      EXPECT_EQ(frmMain->FontColor, shipped.ReadString(section, "FontColor", "none"));
      EXPECT_EQ(frmMain->SelectFontColor, shipped.ReadString(section, "SelectFontColor", "none"));
      EXPECT_EQ(frmMain->SelBgColor, shipped.ReadString(section, "SelBgColor", "none"));
      EXPECT_EQ(frmMain->PToolBar->Color(), colour(n, "SkinColor"));
      EXPECT_NE(frmMain->PToolBar->Color(), ColorFromBgr(TfrmMain::KeyColor));
      EXPECT_EQ(Base(frmMain->Tree), colour(n, "SkinColor"));
      EXPECT_EQ(Base(frmMain->QueList), colour(n, "QueColor"));
      EXPECT_EQ(Text(frmMain->QueList), colour(n, "QueFontColor"));
      EXPECT_EQ(frmMain->PLed->Color(), colour(n, "LedColor"));
      for (QLabel *l : {frmMain->LabPosition, frmMain->LabFile, frmMain->LabLength})
        EXPECT_EQ(Fore(l), colour(n, "LedFontColor"));
      for (int i = 0; i < 10; ++i) {
        const TImage *img = frmMain->*kSlots[i].control;
        ASSERT_TRUE(img->HasPicture()) << kSlots[i].file;
        EXPECT_EQ(img->Picture().size(), kSlots[i].size) << kSlots[i].file;
        const QImage now = img->Picture().toImage();
        EXPECT_NE(now, previous[i]) << kSlots[i].file << " is the previous skin's";
        previous[i] = now;
      }
    }
    EXPECT_EQ(shipped.ReadString("Skin0", "SkinColor", ""), "$00B48246") << "blue is the default";
    EXPECT_EQ(shipped.ReadString("Skin0", "LedFontColor", ""), "clLime");

    frmMain->ActionSkinGray->trigger();
    frmMain->close();
  }
  TTestModules again(dir.AppPath(), dir.SettingsFile());
  EXPECT_EQ(Skins->SkinNumber, 2);
  frmMain->show();
  EXPECT_EQ(frmMain->SkinColor, shipped.ReadString("Skin2", "SkinColor", "none"));
  EXPECT_EQ(frmMain->PLed->Color(), colour(2, "LedColor"));
}

TEST(Skins, AFaultySkinFileLoadsWhatItCanAndKeepsTheRest) {
  TTempProgramDir dir;
  const QColor base(0, 0, 200), green(0, 180, 0), red(220, 0, 0), yellow(230, 230, 0);
  WriteJpeg(dir, "Skins/base.jpg", {81, 20}, base);
  WriteJpeg(dir, "Skins/sub/green.jpg", {81, 20}, green);
  WriteJpeg(dir, "Skins/red.jpg", {81, 20}, red);
  WriteJpeg(dir, "outside.jpg", {81, 20}, yellow);
  WriteJpeg(dir, "abs.jpg", {81, 20}, yellow);
  dir.WriteFile("Skins/bad.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(300, '\x5A'));
  QImage png(81, 20, QImage::Format_RGB32);
  png.fill(yellow);
  ASSERT_TRUE(png.save(dir.Path("Skins/png.jpg"), "PNG"));
  dir.WriteFile("Skins/empty.jpg", "");

  QByteArray ini = "[SETTINGS]\r\nLASTSKIN=0x2\r\n[Skin0]\r\n";
  for (const char *key : {"FilesName", "UtilsName", "HelpName", "MinName", "ExitName",
                          "ReverseName", "PlayName", "PauseName", "StopName", "ForwardName"})
    ini += QByteArray(key) + "=base.jpg\r\n";
  ini += "[skin2]\r\n"
         "skincolor = \"$000000FF\"\r\n"
         "TRIMCOLOR=not a colour\r\n"
         "queColor='clblack'\r\n"
         "LedFontColor=12abc\r\n"
         "filesname=\"sub/green.jpg\"\r\n"
         "UtilsName=../outside.jpg\r\n"
         "HelpName=" + dir.Path("abs.jpg").toUtf8() + "\r\n"
         "MinName=bad.jpg\r\n"
         "ExitName=gone.jpg\r\n"
         "ReverseName=png.jpg\r\n"
         "PlayName='red.jpg'\r\n"
         "PauseName=sub\\green.jpg\r\n"
         "StopName=sub/../red.jpg\r\n"
         "ForwardName=empty.jpg\r\n";
  dir.WriteFile("Skins/skindata.dat", ini);

  TScriptedPrompts prompts;
  TTestModules m(dir.AppPath(), dir.SettingsFile());
  EXPECT_EQ(Skins->SkinNumber, 2);
  Skins->LoadSkin(0);
  Skins->LoadSkin(2);

  struct Expect {
    TImage *TfrmMain::*control;
    QColor colour;
    const char *why;
  } pictures[] = {
      {&TfrmMain::ImgButFiles, green, "quoted, in a subfolder"},
      {&TfrmMain::ImgButUtils, base, "a .. step leads outside"},
      {&TfrmMain::ImgButHelp, base, "an absolute path"},
      {&TfrmMain::ImgButMin, base, "a damaged JPEG"},
      {&TfrmMain::ImgButExit, base, "a missing file"},
      {&TfrmMain::ImgButReverse, base, "a PNG is no JPEG"},
      {&TfrmMain::ImgButPlay, red, "single quotes"},
      {&TfrmMain::ImgButPause, green, "a backslash separates folders"},
      {&TfrmMain::ImgButStop, base, "a .. step, even one that comes back"},
      {&TfrmMain::ImgButForward, base, "an empty file"},
  };
  for (const auto &p : pictures)
    EXPECT_TRUE(Near(Centre(frmMain->*p.control), p.colour)) << p.why;

  EXPECT_EQ(frmMain->SkinColor, "$000000FF");
  EXPECT_EQ(frmMain->PToolBar->Color(), QColor(255, 0, 0));
  EXPECT_EQ(frmMain->TrimColor, "clBlack") << "a bad colour text takes its key's default";
  EXPECT_EQ(Base(frmMain->QueList), QColor(Qt::black));
  EXPECT_EQ(Fore(frmMain->LabPosition), QColor(0, 255, 0));
  EXPECT_TRUE(prompts.shown.empty());

  Skins->SaveSkin();
  const TIniFile saved(dir.Path("Skins/skindata.dat"));
  EXPECT_EQ(saved.ReadInteger("Settings", "LastSkin", -1), 2);
  EXPECT_EQ(saved.ReadString("Skin2", "TrimColor", ""), "not a colour") << "the user's text stays";
  EXPECT_EQ(saved.ReadString("Skin2", "LedFontColor", ""), "12abc");
  const QByteArray file = dir.ReadFile("Skins/skindata.dat");
  EXPECT_TRUE(file.contains("\r\nfilesname=green.jpg\r\n")) << "rewritten in place, as a bare name";
  EXPECT_TRUE(file.contains("\r\nPauseName=green.jpg\r\n"));
  EXPECT_TRUE(file.startsWith("[SETTINGS]\r\nLASTSKIN=2\r\n[Skin0]\r\n"));
}

TEST(Skins, ASkinColourEqualToTheKeyMakesTheToolbarSeeThrough) {
  TTempProgramDir dir;
  dir.WriteFile("Skins/skindata.dat", "[Skin0]\nSkinColor=$00FF8000\n[Skin1]\nSkinColor=clGray\n");
  TTestModules m(dir.AppPath(), dir.SettingsFile());
  frmMain->show();
  const QPoint toolbarBackground = frmMain->PToolBar->mapTo(frmMain, QPoint(200, 10));
  EXPECT_FALSE(frmMain->mask().contains(toolbarBackground));
  frmMain->ActionSkinLtBlue->trigger();
  EXPECT_TRUE(frmMain->mask().contains(toolbarBackground));
}

} // namespace
