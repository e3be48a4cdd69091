// The skin file: loading the remembered skin never fails, and saving it and
// loading again shows the same skin in the same colours. (A colour text can
// change at a save where it held a line break, which is written as a blank.)
#include <QColor>
#include <QDir>
#include <array>

#include "fuzz/targets/FuzzSupport.h"
#include "fuzz/targets/FuzzTargets.h"
#include "platform/ui/ColorText.h"
#include "skins/Skinsdata.h"

namespace {

struct TSkinRead {
  int number;
  std::array<QColor, 9> colors; // invalid where the text is no colour
  bool operator==(const TSkinRead &) const = default;
};

TSkinRead LoadRemembered(const QString &appPath, bool saveAfter) {
  TSkins skins(appPath);
  skins.LoadSkin(skins.SkinNumber);
  const QString texts[] = {skins.SkinColor,       skins.TrimColor,  skins.FontColor,
                           skins.SelectFontColor, skins.SelBgColor, skins.LedColor,
                           skins.LedFontColor,    skins.QueColor,   skins.QueFontColor};
  TSkinRead read{skins.SkinNumber, {}};
  for (size_t i = 0; i < read.colors.size(); ++i)
    read.colors[i] = StringToColor(texts[i], QColor());
  if (saveAfter)
    skins.SaveSkin();
  return read;
}

} // namespace

void FuzzSkinFile(const uint8_t *data, size_t size) {
  const QString appPath = FuzzScratchDir() + "/skin/";
  QDir().mkpath(appPath + "Skins");
  FuzzScratchFile("skin/Skins/skindata.dat",
                  QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  const TSkinRead before = LoadRemembered(appPath, true);
  FuzzCheck(LoadRemembered(appPath, false) == before, "a saved skin loads as another");
}
