// Installs Korvane's launcher for the user: its desktop entry in the
// applications folder and its icon in the hicolor theme, both under
// $XDG_DATA_HOME (default ~/.local/share). The entry is the one the program
// itself rewrites with its shell items, so both always agree.
// Usage: korvane-desktop-install <installed program file>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

#include "platform/base/SafeFile.h"
#include "platform/desktop/DesktopEntry.h"

namespace {
int Fail(const QString &why) {
  std::fprintf(stderr, "korvane-desktop-install: %s\n", qPrintable(why));
  return 1;
}

// The menus find a new icon without it too; a theme cache only speeds them up.
void RefreshIconCache(const QString &theme) {
  const QString tool = QStandardPaths::findExecutable("gtk-update-icon-cache");
  if (tool.isEmpty())
    return;
  QProcess p;
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  p.start(tool, {"-q", "-f", "-t", theme});
  p.waitForFinished(10000);
}
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 2)
    return Fail("usage: korvane-desktop-install <program file>");
  const QString exe = QFileInfo(args[1]).absoluteFilePath();

  QFile icon(ProgramIconFile(exe));
  if (!icon.open(QIODevice::ReadOnly))
    return Fail("cannot read the icon " + icon.fileName() + ": " + icon.errorString());
  const QString theme = DataHome() + "/icons/hicolor";
  const QString iconDir = theme + "/scalable/apps";
  QString why;
  if (!QDir().mkpath(iconDir) ||
      !ReplaceFileAtomically(iconDir + "/korvane.svg", icon.readAll(), &why))
    return Fail("cannot install the icon in " + iconDir + ": " + why);

  if (!WriteEntryFile(ProgramEntryFile(), ProgramEntry(exe, "Korvane"), &why))
    return Fail("cannot write " + ProgramEntryFile() + ": " + why);
  RefreshDesktopDatabase(ApplicationsFolder());
  RefreshIconCache(theme);
  return 0;
}
