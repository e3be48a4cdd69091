// The main window's menus and the commands they carry: the program's own and
// the dialogs they open, each for one showing.
#include <QDialog>
#include <QMouseEvent>
#include <memory>
#include <utility>

#include "app/About.h"
#include "app/Hlpmod.h"
#include "app/Main.h"
#include "audio/Cdripper.h"
#include "convert/Mp3towav.h"
#include "convert/Wavtomp3_blade.h"
#include "library/Playlist.h"
#include "settings/Preferences.h"
#include "skins/Skinsdata.h"

void TfrmMain::BuildMenus() {
  auto action = [this](const QString &caption, void (TfrmMain::*handler)() = nullptr) {
    auto *a = new QAction(caption, this);
    if (handler)
      connect(a, &QAction::triggered, this, handler);
    return a;
  };
  auto skin = [this](const QString &caption, int number) {
    auto *a = new QAction(caption, this);
    connect(a, &QAction::triggered, this, [number] { Skins->LoadSkin(number); });
    return a;
  };

  ActionAddSong = action("Add Song to Playlist");
  ActionImportFolder = action("Import Folder...", &TfrmMain::ActionImportFolderExecute);
  ActionPrefs = action("Preferences", &TfrmMain::ActionPrefsExecute);
  ActionExit = action("Exit", &TfrmMain::ActionExitExecute);
  ActionExit->setToolTip("Close");
  ActionMinimize = action("-", &TfrmMain::ActionMinimizeExecute);
  ActionSkinDef = skin("Blue Skin (Default)", 0);
  ActionSkinLtBlue = skin("Light Blue Skin", 1);
  ActionSkinGray = skin("Gray Skin", 2);
  ActionSkinGreen = skin("Green Skin", 3);
  ActionSkinCoral = skin("Coral Skin", 4);
  ActionCdRipper = action("CD Ripper", &TfrmMain::ActionCdRipperExecute);
  ActionMp3ToWav = action("Convert MP3's To Wav's", &TfrmMain::ActionMp3ToWavExecute);
  ActionWavToMp3Blade = action("Convert Wav's To MP3's", &TfrmMain::ActionWavToMp3BladeExecute);
  ActionAbout = action("About Korvane", &TfrmMain::ActionAboutExecute);
  ActionHelp = action("Help", &TfrmMain::ActionHelpExecute);
  ActionPlay = action("Play", &TfrmMain::ActionPlayExecute);
  ActionStop = action("Stop", &TfrmMain::ActionStopExecute);
  ActionPause = action("Pause", &TfrmMain::ActionPauseExecute);
  ActionBack = action("Back", &TfrmMain::ActionBackExecute);
  ActionForward = action("Forward", &TfrmMain::ActionForwardExecute);
  // The tree's commands: captions and wiring belong to the tree (MainTree.cpp).
  ActionPlaySong = action("Play");
  ActionQueSong = action("Que Title");
  ActionAddSongArtist = action("Add Song to Artist");
  ActionAddSongAlbum = action("Add Song to Album");
  ActionEditItem = action("Edit Item");
  ActionDeleteSong = action("Delete Song");
  ActionDeleteAlbum = action("Delete this entire Album");
  ActionDeleteArtist = action("Delete this entire Artist");

  PopFiles = new QMenu(this);
  PopFiles->addAction(ActionAddSong);
  PopFiles->addAction(ActionImportFolder);
  PopFiles->addSeparator();
  PopSkinColor = PopFiles->addMenu("Skin Color");
  PopSkinColor->addActions(
      {ActionSkinDef, ActionSkinLtBlue, ActionSkinGray, ActionSkinGreen, ActionSkinCoral});
  PopFiles->addSeparator();
  PopFiles->addAction(ActionPrefs);
  PopFiles->addAction(ActionExit);

  PopUtilities = new QMenu(this);
  PopUtilities->addAction(ActionCdRipper);
  PopUtilities->addSeparator();
  PopUtilities->addAction(ActionMp3ToWav);
  PopUtilities->addSeparator();
  PopUtilities->addAction(ActionWavToMp3Blade);

  PopHelp = new QMenu(this);
  PopHelp->addAction(ActionAbout);
  PopHelp->addAction(ActionHelp);

  PopTree = new QMenu(this);

  connect(ImgButFiles, &TImage::MouseDown, this, [this] { ShowMenuAt(PopFiles, 10, 30); });
  connect(ImgButUtils, &TImage::MouseDown, this, [this] { ShowMenuAt(PopUtilities, 50, 30); });
  connect(ImgButHelp, &TImage::MouseDown, this, [this] { ShowMenuAt(PopHelp, 110, 30); });
  connect(ImgButMin, &TImage::Clicked, ActionMinimize, &QAction::trigger);
  connect(ImgButExit, &TImage::Clicked, ActionExit, &QAction::trigger);
  // The two menu pictures also carry their menu as context menu (menu key).
  for (const auto &pair : {std::pair{ImgButFiles, PopFiles}, std::pair{ImgButUtils, PopUtilities}}) {
    // Named copies: clang 14 cannot capture structured bindings.
    TImage *img = pair.first;
    QMenu *menu = pair.second;
    img->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(img, &QWidget::customContextMenuRequested, this, [img, menu](const QPoint &p) {
      if (!menu->isVisible())
        menu->popup(img->mapToGlobal(p));
    });
  }
}

void TfrmMain::ShowMenuAt(QMenu *menu, int dx, int dy) {
  menu->popup(QPoint(x() + dx, y() + dy));
}

void TfrmMain::ActionMinimizeExecute() { showMinimized(); }

void TfrmMain::ActionExitExecute() { close(); }

void TfrmMain::ActionImportFolderExecute() { ListMgr->ImportFolder(); }

void TfrmMain::ActionPrefsExecute() { RunDialog(new TfrmPref(this)); }

void TfrmMain::ActionCdRipperExecute() { RunDialog(new TfrmCdRipper(this)); }

void TfrmMain::ActionMp3ToWavExecute() { RunDialog(new TfrmMp3ToWav(this)); }

void TfrmMain::ActionWavToMp3BladeExecute() { RunDialog(new TfrmWavToMp3(this)); }

void TfrmMain::ActionAboutExecute() { RunDialog(new TFormAbout(this)); }

void TfrmMain::ActionHelpExecute() {
  // This window first: without a window manager nothing keeps the help window
  // above its owner, and raising this one last would cover it.
  BringToFront();
  HelpMod->ShowTopic(THelpMod::ContentsTopic, this);
}

void TfrmMain::RunDialog(QWidget *dialog) {
  // One showing per dialog; destroyed also when the modal loop throws.
  std::unique_ptr<QWidget> owner(dialog);
  // Centred on this window; Qt's own placement guesses a frame this window
  // has not got and opens the dialog 40 pixels high. A dialog that placed
  // itself (About, on the desktop) stays where it is.
  if (!dialog->testAttribute(Qt::WA_Moved))
    dialog->move(geometry().center() - dialog->rect().center());
  if (auto *d = qobject_cast<QDialog *>(dialog))
    d->exec();
}
