// The skin file: loading the remembered skin never fails, and saving it and
// loading again shows the same skin in the same colours.
#include <QColor>
#include <QDir>
#include <QFile>
#include <array>

#include "fuzz/targets/FuzzSupport.h"
#include "fuzz/targets/FuzzTargets.h"
#include "platform/ColorText.h"
#include "skins/Skinsdata.h"

namespace {

struct TShown {
  int number;
  std::array<QColor, 9> colors;
  bool operator==(const TShown &) const = default;
};

// A skin as the window would show it.
TShown Shown(const TSkins &s) {
  const QString *texts[] = {&s.SkinColor,       &s.TrimColor,  &s.FontColor,
                            &s.SelectFontColor, &s.SelBgColor, &s.LedColor,
                            &s.LedFontColor,    &s.QueColor,   &s.QueFontColor};
  TShown shown{s.SkinNumber, {}};
  for (size_t i = 0; i < shown.colors.size(); ++i)
    shown.colors[i] = StringToColor(*texts[i], QColor());
  return shown;
}

TShown LoadRemembered(const QString &appPath) {
  TSkins skins(appPath);
  skins.LoadSkin(skins.SkinNumber);
  return Shown(skins);
}

} // namespace

void FuzzSkinFile(const uint8_t *data, size_t size) {
  const QString appPath = FuzzScratchDir() + "/skin/";
  QDir().mkpath(appPath + "Skins");
  FuzzScratchFile("skin/Skins/skindata.dat",
                  QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  TShown before;
  {
    TSkins skins(appPath);
    skins.LoadSkin(skins.SkinNumber);
    before = Shown(skins);
    skins.SaveSkin();
  }
  FuzzCheck(LoadRemembered(appPath) == before, "a saved skin loads as another");
}
