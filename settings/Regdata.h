#pragma once
// The settings store: every user setting that survives a restart, read and
// written straight through to the settings file (nothing is kept in memory),
// the main window's placement, and the desktop entries through which file
// managers offer to play WAV and MP3 files with this program (RegShell.cpp).
#include <QObject>
#include <QString>

class QWidget;

class TReg : public QObject {
  Q_OBJECT
public:
  // settingsFile: empty for the user's native settings location
  // ($XDG_CONFIG_HOME/Quillane/Korvane.conf); tests name a file of their own.
  explicit TReg(const QString &settingsFile = QString(), QObject *parent = nullptr);
  ~TReg() override;

  QString GetBasePath() const;

  // A missing value, or one that does not read as the requested type, gives the default.
  QString ReadString(const QString &section, const QString &name, const QString &def) const;
  int ReadInteger(const QString &section, const QString &name, int def) const;
  bool ReadBool(const QString &section, const QString &name, bool def) const;
  // A write that cannot be stored throws std::runtime_error.
  void WriteString(const QString &section, const QString &name, const QString &value);
  void WriteInteger(const QString &section, const QString &name, int value);
  void WriteBool(const QString &section, const QString &name, bool value);

  // The section is the form's object name ("frmMain").
  void LoadFormPlacement(QWidget *form) const;
  void SaveFormPlacement(QWidget *form);

  QString SettingsFile() const;
  // The program's name as the store and the desktop entries give it: the
  // application's, or "Korvane" until one is set.
  static QString ProgramName();
  // The store's write error for a value or file that cannot be written:
  // std::runtime_error "Failed to set data for '<name>'".
  [[noreturn]] static void ThrowSetDataFailed(const QString &name);

  // Shell items: the "Play With" entry of the file type is written (Add) or
  // removed; the program's own entry is rewritten on every call, so it always
  // names the running program file. A file that cannot be written throws
  // std::runtime_error.
  void SetWavShellItem(bool Add);
  void SetMp3ShellItem(bool Add);
  // True when the type's entry exists and starts this program file.
  bool WavShellItemExists() const;
  bool Mp3ShellItemExists() const;
  // The program file the entries start: the running one unless a test set another.
  QString ProgramFile() const;
  void SetProgramFile(const QString &path) { programFile_ = path; }

private:
  bool ReadValue(const QString &section, const QString &name, QString &out) const;
  void WriteValue(const QString &section, const QString &name, const QString &value);
  QString file_;
  QString programFile_;
};

extern TReg *Reg;
