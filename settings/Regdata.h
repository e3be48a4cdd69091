#pragma once
// The settings store: every user setting that survives a restart, read and
// written straight through to the settings file (nothing is kept in memory),
// and the main window's placement.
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

private:
  bool ReadValue(const QString &section, const QString &name, QString &out) const;
  void WriteValue(const QString &section, const QString &name, const QString &value);
  QString file_;
};

extern TReg *Reg;
