#include "platform/desktop/ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
TUrlOpener &Opener() {
  static TUrlOpener opener;
  return opener;
}
} // namespace

void ShellOpen(const QString &address) {
  if (Opener())
    Opener()(address);
  else
    QDesktopServices::openUrl(QUrl(address));
}

void SetUrlOpener(TUrlOpener opener) { Opener() = std::move(opener); }
