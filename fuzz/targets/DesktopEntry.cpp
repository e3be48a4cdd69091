// The desktop entries: any value survives its escaping into the file and back,
// and any program path survives the Exec quoting as a launcher undoes it.
#include <QFile>
#include <optional>

#include "fuzz/targets/FuzzSupport.h"
#include "fuzz/targets/FuzzTargets.h"
#include "platform/desktop/DesktopEntry.h"

namespace {

// The Exec value's arguments as the Desktop Entry specification has a launcher
// split them: blanks between arguments, double quotes around one, inside them
// a backslash before " ` $ \, and %% for a %. None for a value it refuses.
std::optional<QStringList> ExecArguments(const QString &exec) {
  QStringList args;
  for (qsizetype i = 0; i < exec.size();) {
    if (exec[i] == ' ') {
      ++i;
      continue;
    }
    QString arg;
    if (exec[i] == '"') {
      for (++i;; ++i) {
        if (i >= exec.size())
          return std::nullopt;
        const QChar c = exec[i];
        if (c == '"')
          break;
        if (c == '\\') {
          if (i + 1 >= exec.size() || !QString("\"`$\\").contains(exec[i + 1]))
            return std::nullopt; // a backslash that escapes nothing
          arg += exec[++i];
          continue;
        }
        if (c == '`' || c == '$')
          return std::nullopt; // taken by a shell unless escaped
        if (c == '%' && (i + 1 >= exec.size() || exec[++i] != '%'))
          return std::nullopt; // a field code inside quotes
        arg += c;
      }
      ++i;
    } else {
      while (i < exec.size() && exec[i] != ' ')
        arg += exec[i++];
    }
    args << arg;
  }
  return args;
}

} // namespace

void FuzzDesktopEntry(const uint8_t *data, size_t size) {
  // A value, then after the first NUL a program path.
  const QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
  const qsizetype nul = in.indexOf('\0');
  const QString value = QString::fromUtf8(in.left(nul < 0 ? in.size() : nul));
  const QString exe = nul < 0 ? QString("/opt/korvane/korvane") : QString::fromUtf8(in.mid(nul + 1));

  const QString escaped = EscapeEntryValue(value);
  FuzzCheck(!escaped.contains('\n') && !escaped.contains('\r'), "an escaped value breaks its line");
  FuzzCheck(!escaped.startsWith(' ') && !escaped.startsWith('\t'), "an escaped value loses its first blank");
  FuzzCheck(UnescapeEntryValue(escaped) == value, "a value comes back otherwise");

  const QString exec = ExecCommandLine(exe);
  const auto args = ExecArguments(UnescapeEntryValue(EscapeEntryValue(exec)));
  FuzzCheck(args && *args == QStringList({exe, "%f"}), "a launcher starts another program");

  // And through the file, as the shell items write and read it.
  const QString file = FuzzScratchDir() + "/entry.desktop";
  if (!WriteEntryFile(file, {{"Name", value}, {"Exec", exec}}))
    return;
  FuzzCheck(ReadEntryValue(file, "Exec") == exec, "the Exec line reads back otherwise");
  // A reader trims the blanks a value ends in; none is lost inside it.
  FuzzCheck(ReadEntryValue(file, "Name") == value || value.trimmed() != value,
            "a name reads back otherwise");
}
