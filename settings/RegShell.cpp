// The shell items of the settings store: desktop entries for the file types
// the program plays, and the program's own entry.
#include <QCoreApplication>
#include <QFile>

#include "platform/desktop/DesktopEntry.h"
#include "settings/Regdata.h"

namespace {
struct TShellType {
  const char *entryName; // file name in the applications folder
  QStringList (*mimeTypes)();
};
const TShellType kWavType{"korvane-play-wav.desktop", [] { return WavMimeTypes; }};
const TShellType kMp3Type{"korvane-play-mp3.desktop", [] { return Mp3MimeTypes; }};
// The other compressed formats come with the MP3 item, the preferences'
// box for compressed songs: FLAC and the general decoder's.
const TShellType kMoreType{"korvane-play-more.desktop", [] { return FlacMimeTypes + GeneralMimeTypes; }};

void Write(const QString &file, const TEntryKeys &keys) {
  if (!WriteEntryFile(file, keys))
    TReg::ThrowSetDataFailed(file);
}

void WriteShellEntry(const TShellType &type, const QString &exe, bool add) {
  const QString entry = ApplicationsFolder() + type.entryName;
  if (add) {
    // Hidden from menus: it exists only to be offered for the file type.
    Write(entry, {{"Type", "Application"},
                  {"Name", "Play With " + TReg::ProgramName()},
                  {"Exec", ExecCommandLine(exe)},
                  {"Icon", ProgramIconFile(exe)},
                  {"Terminal", "false"},
                  {"NoDisplay", "true"},
                  {"MimeType", type.mimeTypes().join(';') + ';'}});
  } else {
    QFile::remove(entry); // one that is not there is already removed
  }
}

void SetShellItem(std::initializer_list<const TShellType *> types, const QString &exe, bool add) {
  for (const TShellType *type : types)
    WriteShellEntry(*type, exe, add);
  if (!WriteProgramEntry(exe, TReg::ProgramName()))
    TReg::ThrowSetDataFailed(ProgramEntryFile());
  RefreshDesktopDatabase(ApplicationsFolder());
}

bool ShellItemExists(const TShellType &type, const QString &exe) {
  const QString exec = ReadEntryValue(ApplicationsFolder() + type.entryName, "Exec");
  return !exec.isEmpty() && exec == ExecCommandLine(exe);
}
} // namespace

QString TReg::ProgramFile() const {
  return programFile_.isEmpty() ? QCoreApplication::applicationFilePath() : programFile_;
}

void TReg::SetWavShellItem(bool Add) { SetShellItem({&kWavType}, ProgramFile(), Add); }
void TReg::SetMp3ShellItem(bool Add) { SetShellItem({&kMp3Type, &kMoreType}, ProgramFile(), Add); }
bool TReg::WavShellItemExists() const { return ShellItemExists(kWavType, ProgramFile()); }
bool TReg::Mp3ShellItemExists() const { return ShellItemExists(kMp3Type, ProgramFile()); }
