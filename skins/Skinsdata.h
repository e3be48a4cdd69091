#pragma once
// The skin manager: colour schemes and button pictures from Skins/skindata.dat.
//
// A skin is the section "Skin<N>" of skindata.dat: nine colour texts and ten
// picture file names relative to the Skins folder. A shared install keeps the
// skin file in the user's data folder and the shipped pictures in its own: a
// picture is taken from the user's Skins folder when it is there, else from
// the install's. LoadSkin reads a section,
// loads its JPEG pictures and dresses the main window (ApplySkin); SaveSkin
// writes the current skin and its number back when the main window closes.
// Loading a skin file can never stop the program: a colour text that is no colour
// is shown as its key's default (and saved as it was written), and a picture that is missing, not a JPEG, or
// named outside the Skins folder leaves its button with the picture it had.
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

#include "platform/base/IniFile.h"

class TSkins : public QObject {
  Q_OBJECT
public:
  // programPath: the install; dataPath: the folder of the user's files (the
  // same for a portable install); both end in "/".
  TSkins(const QString &programPath, const QString &dataPath, QObject *parent = nullptr);
  explicit TSkins(const QString &appPath, QObject *parent = nullptr) : TSkins(appPath, appPath, parent) {}
  ~TSkins() override;

  QString SkinsPath;        // AppPath + "Skins/"
  QString AppPath;          // the data folder
  QString ShippedSkinsPath; // the install's "Skins/"
  QString SkinFile;         // SkinsPath + "skindata.dat"

  // The current skin's colour texts, as the skin file has them.
  QString SkinColor, TrimColor, FontColor, SelectFontColor, SelBgColor, LedColor, LedFontColor,
      QueColor, QueFontColor;
  // Full paths of the current skin's pictures: the value read, in SkinsPath
  // or else in ShippedSkinsPath.
  QString FilesName, UtilsName, HelpName, MinName, ExitName, ReverseName, PlayName, PauseName,
      StopName, ForwardName;
  int SkinNumber = 0;
  // The loaded pictures; a slot keeps its picture until a new one loads into it.
  QImage FilesPicture, UtilsPicture, HelpPicture, MinPicture, ExitPicture, ReversePicture,
      PlayPicture, PausePicture, StopPicture, ForwardPicture;
  std::unique_ptr<TIniFile> SkinIni;

  // Makes skin number current: reads its section, loads its pictures, applies it.
  void LoadSkin(int number);
  // Pushes the current colours and pictures into the main window.
  void ApplySkin();
  // Writes SkinNumber as LastSkin and every key of the current skin; nothing
  // before a skin has been loaded. Throws TIniWriteError when the skin file
  // cannot be written.
  void SaveSkin();

  // True when a picture value names a file inside the Skins folder: no
  // absolute path, no drive, no ".." step.
  static bool PictureValueIsInside(const QString &value);

private:
  // The colour text of a key as the window uses it: its own, or the key's
  // default when it is no colour.
  QString ShownColorText(int key) const;
  bool current_ = false; // a skin has been loaded
};

extern TSkins *Skins;
