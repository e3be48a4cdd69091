// The settings store over any file: a read never fails, a typed read gives
// the value the text read says or the caller's default, the choices the
// encoders take stay within what they take, and a value written reads back.
#include <QFile>

#include "fuzz/targets/FuzzSupport.h"
#include "fuzz/targets/FuzzTargets.h"
#include "settings/EncoderSettings.h"
#include "settings/Regdata.h"

namespace {

// A typed read gives what the text read of the same value says, or the
// caller's default where the text says no such thing.
void CheckValue(const TReg &reg, const QString &section, const QString &name) {
  const QString missing = QStringLiteral("\x01none");
  const QString text = reg.ReadString(section, name, missing), t = text.trimmed();
  const bool there = text != missing;

  bool isInt = false;
  const int parsed = t.toInt(&isInt);
  if (there && isInt)
    FuzzCheck(reg.ReadInteger(section, name, -7) == parsed, "a number read otherwise than its text says");
  else
    FuzzCheck(reg.ReadInteger(section, name, -7) == -7 && reg.ReadInteger(section, name, -8) == -8,
              "a number read where there is none");

  bool isNumber = false;
  const qlonglong number = t.toLongLong(&isNumber);
  const bool yes = t.compare("true", Qt::CaseInsensitive) == 0,
             no = t.compare("false", Qt::CaseInsensitive) == 0;
  const bool onTrue = reg.ReadBool(section, name, true), onFalse = reg.ReadBool(section, name, false);
  if (there && (isNumber || yes || no))
    FuzzCheck(onTrue == onFalse && onTrue == (isNumber ? number != 0 : yes),
              "a flag read otherwise than its text says");
  else
    FuzzCheck(onTrue && !onFalse, "a flag read where there is none");
}

} // namespace

void FuzzSettingsValues(const uint8_t *data, size_t size) {
  // The file's bytes, then after the first NUL a value to write.
  const QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
  const qsizetype nul = in.indexOf('\0');
  const QString file = FuzzScratchFile("Korvane.conf", in.left(nul < 0 ? in.size() : nul));
  TReg reg(file);

  const TMp3Choice mp3 = TMp3Choice::Load(reg);
  FuzzCheck(IsOfferedBitRate(mp3.BitRate), "a stored bit rate the encoder is never given");
  const int level = LoadFlacLevel(reg);
  FuzzCheck(level >= MinFlacLevel && level <= MaxFlacLevel, "a stored FLAC level outside libFLAC's");
  for (const char *name : {"MP3BitRate", "MP3CRC", "FLACLevel", "RipPath"})
    CheckValue(reg, "Settings", name);
  for (const char *name : {"Left", "Top", "Width", "Height", "MaxState"})
    CheckValue(reg, "frmMain", name);
  if (nul < 0)
    return;

  // QSettings writes a file it can read again; what it read of the old one it may keep.
  const QString value = QString::fromUtf8(in.mid(nul + 1));
  try {
    reg.WriteString("Settings", "RipPath", value);
  } catch (const std::exception &) {
    return; // a store that cannot be written says so
  }
  FuzzCheck(reg.ReadString("Settings", "RipPath", "\x01missing") == value,
            "a value written reads back otherwise");
}
