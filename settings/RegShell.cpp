// The shell items of the settings store: desktop entries for the file types
// the program plays, and the program's own entry.
#include <QCoreApplication>
#include <QFile>

#include "platform/desktop/DesktopEntry.h"
#include "settings/Regdata.h"

namespace {
struct TShellType {
  const char *entryName; // file name in the applications folder
  const QStringList &mimeTypes;
};
const TShellType kWavType{"korvane-play-wav.desktop", WavMimeTypes};
const TShellType kMp3Type{"korvane-play-mp3.desktop", Mp3MimeTypes};

void Write(const QString &file, const TEntryKeys &keys) {
  if (!WriteEntryFile(file, keys))
    TReg::ThrowSetDataFailed(file);
}

void SetShellItem(const TShellType &type, const QString &exe, bool add) {
  const QString folder = ApplicationsFolder();
  const QString entry = folder + type.entryName;
  if (add) {
    // Hidden from menus: it exists only to be offered for the file type.
    Write(entry, {{"Type", "Application"},
                  {"Name", "Play With " + TReg::ProgramName()},
                  {"Exec", ExecCommandLine(exe)},
                  {"Icon", ProgramIconFile(exe)},
                  {"Terminal", "false"},
                  {"NoDisplay", "true"},
                  {"MimeType", type.mimeTypes.join(';') + ';'}});
  } else {
    QFile::remove(entry); // one that is not there is already removed
  }
  if (!WriteProgramEntry(exe, TReg::ProgramName()))
    TReg::ThrowSetDataFailed(ProgramEntryFile());
  RefreshDesktopDatabase(folder);
}

bool ShellItemExists(const TShellType &type, const QString &exe) {
  const QString exec = ReadEntryValue(ApplicationsFolder() + type.entryName, "Exec");
  return !exec.isEmpty() && exec == ExecCommandLine(exe);
}
} // namespace

QString TReg::ProgramFile() const {
  return programFile_.isEmpty() ? QCoreApplication::applicationFilePath() : programFile_;
}

void TReg::SetWavShellItem(bool Add) { SetShellItem(kWavType, ProgramFile(), Add); }
void TReg::SetMp3ShellItem(bool Add) { SetShellItem(kMp3Type, ProgramFile(), Add); }
bool TReg::WavShellItemExists() const { return ShellItemExists(kWavType, ProgramFile()); }
bool TReg::Mp3ShellItemExists() const { return ShellItemExists(kMp3Type, ProgramFile()); }
