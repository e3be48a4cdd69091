// Installs Korvane's launcher for the user: its desktop entry in the
// applications folder and its icon in the hicolor theme, both under
// $XDG_DATA_HOME (default ~/.local/share). The entry is the one the program
// itself rewrites with its shell items, so both always agree.
// Usage: korvane-desktop-install <installed program file>
//        korvane-desktop-install --entry <program file> <entry file>
// The second form writes only the entry, into a file of its own: the
// package's, for the program file it installs.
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
  QString why;
  if (args.size() == 4 && args[1] == "--entry") {
    if (!WriteEntryFile(args[3], ProgramEntry(args[2], "Korvane"), &why))
      return Fail("cannot write " + args[3] + ": " + why);
    return 0;
  }
  if (args.size() != 2)
    return Fail("usage: korvane-desktop-install <program file>\n"
                "       korvane-desktop-install --entry <program file> <entry file>");
  const QString exe = QFileInfo(args[1]).absoluteFilePath();

  QFile icon(ProgramIconFile(exe));
  if (!icon.open(QIODevice::ReadOnly))
    return Fail("cannot read the icon " + icon.fileName() + ": " + icon.errorString());
  const QString theme = DataHome() + "/icons/hicolor";
  const QString iconDir = theme + "/scalable/apps";
  if (!QDir().mkpath(iconDir) ||
      !ReplaceFileAtomically(iconDir + "/korvane.svg", icon.readAll(), &why))
    return Fail("cannot install the icon in " + iconDir + ": " + why);

  if (!WriteProgramEntry(exe, "Korvane", &why))
    return Fail("cannot write " + ProgramEntryFile() + ": " + why);
  RefreshDesktopDatabase(ApplicationsFolder());
  RefreshIconCache(theme);
  return 0;
}
