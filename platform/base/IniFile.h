#pragma once
// A profile file (INI) accessor with the classic profile-function rules:
//  - section and key names match without regard to case, the first match wins;
//  - a value is the text after the first "=", trimmed, with one pair of
//    enclosing quotes (single or double) removed, at most MaxValue characters;
//  - a missing file, section or key reads as the caller's default.
// Every read looks at the file as it is now, and every write goes to the file
// at once: the whole file is replaced atomically, so a failed write leaves the
// previous file intact. Existing keys are rewritten in place, missing keys are
// appended to the end of their section, missing sections to the end of the file.
// Lines the accessor does not touch (comments, blank lines) keep their bytes.
#include <QList>
#include <QString>
#include <stdexcept>

struct TIniEntry {
  QString section, key, value;
};

class TIniFile {
public:
  // Values arrive through a 2048-character buffer with its terminator.
  static constexpr int MaxValue = 2047;

  explicit TIniFile(const QString &fileName) : fileName_(fileName) {}
  const QString &FileName() const { return fileName_; }

  QString ReadString(const QString &section, const QString &key, const QString &def) const;
  // Decimal, or hexadecimal with a "$" or "0x" prefix; anything else is def.
  int ReadInteger(const QString &section, const QString &key, int def) const;

  // Throw TIniWriteError ("Unable to write to <file>") when the file cannot be replaced.
  void WriteString(const QString &section, const QString &key, const QString &value);
  void WriteInteger(const QString &section, const QString &key, int value);
  // The writes, in order, as one replacement of the file: the same result as
  // writing them one by one, but a failure leaves none of them behind.
  void WriteStrings(const QList<TIniEntry> &entries);

private:
  QString fileName_;
};

class TIniWriteError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The integer rules of ReadInteger on a bare text: false when it is no integer.
bool ParseIniInteger(const QString &text, int &out);
