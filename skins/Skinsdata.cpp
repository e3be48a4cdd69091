#include "skins/Skinsdata.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QRegularExpression>
#include <array>

#include "app/Main.h"
#include "platform/ui/ColorText.h"

TSkins *Skins = nullptr;

namespace {

struct TColorKey {
  const char *key;
  const char *def; // equals the main window's start colour where it keeps one
  QString TSkins::*field;
};

// In reading order; the enum names the rows.
enum { kSkin, kTrim, kFont, kSelectFont, kSelBg, kLed, kLedFont, kQue, kQueFont };
constexpr std::array<TColorKey, 9> kColorKeys{{
    {"SkinColor", "$00B48246", &TSkins::SkinColor},
    {"TrimColor", "clBlack", &TSkins::TrimColor},
    {"FontColor", "clBlack", &TSkins::FontColor},
    {"SelectFontColor", "clWhite", &TSkins::SelectFontColor},
    {"SelBgColor", "clBlack", &TSkins::SelBgColor},
    {"LedColor", "clBlack", &TSkins::LedColor},
    {"LedFontColor", "clLime", &TSkins::LedFontColor},
    {"QueColor", "$00B48246", &TSkins::QueColor},
    {"QueFontColor", "clWhite", &TSkins::QueFontColor},
}};

// Saving writes the colours in this order, which is the order missing keys
// are appended to a section.
constexpr std::array<int, 9> kColorSaveOrder{kSkin, kFont,   kSelectFont, kSelBg, kTrim,
                                              kLed,  kLedFont, kQue,        kQueFont};

struct TPictureKey {
  const char *key;
  const char *def;
  QString TSkins::*path;
  QImage TSkins::*picture;
  TImage *TfrmMain::*control;
};

constexpr std::array<TPictureKey, 10> kPictureKeys{{
    {"FilesName", "files0.jpg", &TSkins::FilesName, &TSkins::FilesPicture, &TfrmMain::ImgButFiles},
    {"UtilsName", "utilities0.jpg", &TSkins::UtilsName, &TSkins::UtilsPicture,
     &TfrmMain::ImgButUtils},
    {"HelpName", "help0.jpg", &TSkins::HelpName, &TSkins::HelpPicture, &TfrmMain::ImgButHelp},
    {"MinName", "minimize0.jpg", &TSkins::MinName, &TSkins::MinPicture, &TfrmMain::ImgButMin},
    {"ExitName", "exit0.jpg", &TSkins::ExitName, &TSkins::ExitPicture, &TfrmMain::ImgButExit},
    {"ReverseName", "reverse0.jpg", &TSkins::ReverseName, &TSkins::ReversePicture,
     &TfrmMain::ImgButReverse},
    {"PlayName", "play0.jpg", &TSkins::PlayName, &TSkins::PlayPicture, &TfrmMain::ImgButPlay},
    {"PauseName", "pause0.jpg", &TSkins::PauseName, &TSkins::PausePicture, &TfrmMain::ImgButPause},
    {"StopName", "stop0.jpg", &TSkins::StopName, &TSkins::StopPicture, &TfrmMain::ImgButStop},
    {"ForwardName", "forward0.jpg", &TSkins::ForwardName, &TSkins::ForwardPicture,
     &TfrmMain::ImgButForward},
}};

QString SectionOf(int number) { return "Skin" + QString::number(number); }

// Null when the file does not decode as a JPEG, whatever its name says.
QImage LoadJpeg(const QString &path) {
  QImageReader reader(path, "jpeg");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

void SetBackground(QWidget *w, const QColor &c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, c);
  p.setColor(QPalette::Window, c);
  w->setPalette(p);
}

void SetTextColor(QWidget *w, const QColor &c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Text, c);
  p.setColor(QPalette::WindowText, c);
  w->setPalette(p);
}

} // namespace

TSkins::TSkins(const QString &programPath, const QString &dataPath, QObject *parent)
    : QObject(parent) {
  Skins = this;
  AppPath = dataPath;
  SkinsPath = AppPath + "Skins/";
  ShippedSkinsPath = programPath + "Skins/";
  SkinFile = SkinsPath + "skindata.dat";
  SkinIni = std::make_unique<TIniFile>(SkinFile);
  SkinNumber = SkinIni->ReadInteger("Settings", "LastSkin", 0);
}

TSkins::~TSkins() {
  if (Skins == this)
    Skins = nullptr;
}

bool TSkins::PictureValueIsInside(const QString &value) {
  static const QRegularExpression drive("^[A-Za-z]:");
  if (value.startsWith('/') || value.startsWith('\\') || drive.match(value).hasMatch())
    return false;
  static const QRegularExpression separators("[/\\\\]");
  return !value.split(separators).contains("..");
}

void TSkins::LoadSkin(int number) {
  SkinNumber = number;
  const QString section = SectionOf(number);
  // Kept as written, also when it is no colour: the save writes the user's text back.
  for (const auto &c : kColorKeys)
    this->*c.field = SkinIni->ReadString(section, c.key, c.def);
  std::array<bool, kPictureKeys.size()> inside{};
  for (size_t i = 0; i < kPictureKeys.size(); ++i) {
    // Skin files written elsewhere may separate folders with backslashes.
    const QString value = SkinIni->ReadString(section, kPictureKeys[i].key, kPictureKeys[i].def)
                              .replace('\\', '/');
    inside[i] = PictureValueIsInside(value);
    const QString own = SkinsPath + value;
    this->*kPictureKeys[i].path = QFileInfo(own).isFile() ? own : ShippedSkinsPath + value;
  }
  for (size_t i = 0; i < kPictureKeys.size(); ++i) {
    const QString &path = this->*kPictureKeys[i].path;
    if (!inside[i] || !QFileInfo(path).isFile())
      continue;
    const QImage img = LoadJpeg(path);
    if (!img.isNull())
      this->*kPictureKeys[i].picture = img;
  }
  current_ = true;
  ApplySkin();
}

QString TSkins::ShownColorText(int key) const {
  const TColorKey &c = kColorKeys[size_t(key)];
  QColor unused;
  return TryStringToColor(this->*c.field, unused) ? this->*c.field : QString(c.def);
}

void TSkins::ApplySkin() {
  TfrmMain *w = frmMain;
  if (!w)
    return;
  w->SkinColor = ShownColorText(kSkin);
  w->TrimColor = ShownColorText(kTrim);
  w->SelectFontColor = ShownColorText(kSelectFont);
  w->FontColor = ShownColorText(kFont);
  w->SelBgColor = ShownColorText(kSelBg);

  auto color = [this](int key) { return StringToColor(ShownColorText(key)); };
  const QColor skin = color(kSkin);
  w->PToolBar->SetColor(skin);
  SetBackground(w->Tree, skin);
  SetBackground(w->QueList, color(kQue));
  SetTextColor(w->QueList, color(kQueFont));
  w->PLed->SetColor(color(kLed));
  for (QLabel *l : {w->LabPosition, w->LabFile, w->LabLength})
    SetTextColor(l, color(kLedFont));

  for (const auto &p : kPictureKeys) {
    const QImage &img = this->*p.picture;
    (w->*p.control)->SetPicture(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
  }

  w->PTopBg->update();
  w->PToolBar->update();
  w->TrackPlay->update();
  w->TrackVolume->update();
  w->TrackPlay->setFocus();
  w->TrackVolume->setFocus();
  w->QueList->setFocus();
  w->update();
  w->Tree->viewport()->update();
  w->QueList->viewport()->update();
  // A skin colour equal to the colour key makes its areas see-through.
  if (w->isVisible())
    w->UpdateShape();
}

void TSkins::SaveSkin() {
  // Before the first skin is loaded the fields are empty; writing them would
  // blank the remembered skin's section.
  if (!current_)
    return;
  // A failed write is not caught here: it reaches the error handler, which
  // ends the program before the window placement is saved.
  // One replacement of the file for all twenty values.
  QList<TIniEntry> entries{{"Settings", "LastSkin", QString::number(SkinNumber)}};
  const QString section = SectionOf(SkinNumber);
  for (int i : kColorSaveOrder)
    entries.append({section, kColorKeys[i].key, this->*kColorKeys[i].field});
  for (const auto &p : kPictureKeys) {
    const QString &path = this->*p.path;
    entries.append({section, p.key, path.mid(path.lastIndexOf('/') + 1)});
  }
  SkinIni->WriteStrings(entries);
}
