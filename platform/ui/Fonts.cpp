#include "platform/ui/Fonts.h"

#include <QFile>
#include <QFontDatabase>

void RegisterFonts() {
  static bool done = false;
  if (done)
    return;
  done = true;
  // Free look-alikes that live outside the font path.
  for (const char *f : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf",
                        "/usr/share/wine/fonts/ms_sans_serif.ttf"})
    if (QFile::exists(f))
      QFontDatabase::addApplicationFont(f);
  QFont::insertSubstitutions("MS Sans Serif", {"Tahoma", "DejaVu Sans"});
  QFont::insertSubstitutions("Tahoma", {"DejaVu Sans"});
  QFont::insertSubstitutions("Verdana", {"DejaVu Sans"});
  QFont::insertSubstitutions("Terminal", {"Terminus", "DejaVu Sans Mono"});
}

QFont ClassicFont(const QString &family, int height) {
  QFont f(family);
  f.setPixelSize(height < 0 ? -height : qMax(1, height * 3 / 4));
  f.setStyleStrategy(QFont::PreferDefault);
  return f;
}

QFont FormFont() { return ClassicFont("MS Sans Serif", -11); }
