#include "settings/Regdata.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

#include "platform/base/WholeFile.h"
#include "platform/ui/WindowSystem.h"

TReg *Reg = nullptr;

namespace {
// The user's settings file, where the native format keeps it on this system.
QString NativeFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Quillane/" +
         TReg::ProgramName() + ".conf";
}

// A value's elements as Qt's reading of the file leaves them, each of which
// Qt decodes on its own ("a, @Variant(...)" is a list of two): split at the
// commas outside quotes, the blanks Qt skips before each (space, tab, form
// feed, outside quotes) gone, quotes gone, escapes (\x40, \100, \") undone.
QList<QByteArray> ValueElements(QByteArrayView raw) {
  QList<QByteArray> out{QByteArray()};
  bool quoted = false, started = false;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && c == ',') {
      out.append(QByteArray());
      started = false;
      continue;
    }
    if (!quoted && !started && (c == ' ' || c == '\t' || c == '\f'))
      continue;
    started = true;
    if (c != '\\' || i + 1 == raw.size()) {
      out.last() += c;
      continue;
    }
    const char e = raw[++i];
    const bool hex = e == 'x', octal = e >= '0' && e <= '7';
    if (!hex && !octal) {
      out.last() += e;
      continue;
    }
    const int base = hex ? 16 : 8;
    auto digit = [base](char d) {
      const int v = std::isdigit(uchar(d)) ? d - '0' : std::isxdigit(uchar(d)) ? std::tolower(d) - 'a' + 10 : 99;
      return v < base ? v : -1;
    };
    // Any number of digits: kept to a character's width as they come.
    unsigned v = hex ? 0 : unsigned(e - '0');
    while (i + 1 < raw.size() && digit(raw[i + 1]) >= 0)
      v = (v * unsigned(base) + unsigned(digit(raw[++i]))) & 0xFFFF;
    out.last() += char(v);
  }
  return out;
}

// Why the file is not to be opened; empty when it may be. A named pipe or a
// device in its place would hold every read until someone writes to it. A
// value "@Variant(...)" or "@DateTime(...)" Qt decodes from bytes that may
// claim gigabytes; the store writes text only, so a file with one is no
// store of ours (damaged, or another program's), and it is left as it is.
// The program's own settings are a few KiB; a file of gigabytes would cost
// every start as long to read.
QString Refusal(const QString &file) {
  constexpr qint64 kMaxSettingsBytes = 1 << 20;
  struct stat st {};
  if (stat(QFile::encodeName(file).constData(), &st) != 0)
    return QString();
  if (!S_ISREG(st.st_mode))
    return "is not a regular file";
  const TWholeFile read = ReadWholeFile(file, kMaxSettingsBytes);
  if (!read.Ok())
    return read.error;
  for (const QByteArray &line : read.bytes.split('\n')) {
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
      continue;
    for (const QByteArray &value : ValueElements(QByteArrayView(line).sliced(eq + 1)))
      if (value.startsWith("@Variant(") || value.startsWith("@DateTime("))
        return "holds a value this program never writes";
  }
  return QString();
}

// The program runs on its defaults where the file is refused, and says why once.
bool Openable(const QString &file) {
  const QString why = Refusal(file);
  if (why.isEmpty())
    return true;
  static std::atomic<bool> told{false};
  if (!told.exchange(true))
    std::fprintf(stderr, "%s: the settings file %s %s; using the default settings\n",
                 program_invocation_short_name, QFile::encodeName(file).constData(),
                 why.toLocal8Bit().constData());
  return false;
}

// A short-lived accessor per call, so a value written by one reader is what
// the next one sees. Null when the file is no file to open.
std::unique_ptr<QSettings> OpenStore(const QString &file) {
  if (!Openable(file))
    return nullptr;
  return std::make_unique<QSettings>(file, QSettings::IniFormat);
}
// Writes the accessor's changes out; a store that cannot be written is an error.
void Commit(QSettings &s, const QString &name) {
  s.sync();
  if (s.status() != QSettings::NoError)
    TReg::ThrowSetDataFailed(name);
}
} // namespace

QString TReg::ProgramName() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("Korvane") : name;
}

void TReg::ThrowSetDataFailed(const QString &name) {
  throw std::runtime_error(QString("Failed to set data for '%1'").arg(name).toStdString());
}

TReg::TReg(const QString &settingsFile, QObject *parent) : QObject(parent), file_(settingsFile) {
  Reg = this;
}

TReg::~TReg() {
  if (Reg == this)
    Reg = nullptr;
}

QString TReg::GetBasePath() const {
  return "/Software/Quillane/" + QCoreApplication::applicationName() + "/";
}

QString TReg::SettingsFile() const { return file_.isEmpty() ? NativeFile() : file_; }

bool TReg::ReadValue(const QString &section, const QString &name, QString &out) const {
  auto s = OpenStore(SettingsFile());
  if (!s)
    return false;
  s->beginGroup(section);
  if (!s->contains(name))
    return false;
  QVariant v = s->value(name);
  // Lists and other composite values are not any of our types.
  if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList)
    return false;
  if (!v.canConvert<QString>())
    return false;
  out = v.toString();
  return true;
}

void TReg::WriteValue(const QString &section, const QString &name, const QString &value) {
  auto s = OpenStore(SettingsFile());
  if (!s)
    ThrowSetDataFailed(name);
  s->beginGroup(section);
  s->setValue(name, value);
  s->endGroup();
  Commit(*s, name);
}

QString TReg::ReadString(const QString &section, const QString &name, const QString &def) const {
  QString v;
  return ReadValue(section, name, v) ? v : def;
}

int TReg::ReadInteger(const QString &section, const QString &name, int def) const {
  QString v;
  if (!ReadValue(section, name, v))
    return def;
  bool ok = false;
  int n = v.trimmed().toInt(&ok);
  return ok ? n : def;
}

bool TReg::ReadBool(const QString &section, const QString &name, bool def) const {
  QString v;
  if (!ReadValue(section, name, v))
    return def;
  // Spaces around a word count as little as around a number.
  v = v.trimmed();
  bool ok = false;
  qlonglong n = v.toLongLong(&ok);
  if (ok)
    return n != 0;
  if (v.compare("true", Qt::CaseInsensitive) == 0)
    return true;
  if (v.compare("false", Qt::CaseInsensitive) == 0)
    return false;
  return def;
}

void TReg::WriteString(const QString &section, const QString &name, const QString &value) {
  WriteValue(section, name, value);
}

void TReg::WriteInteger(const QString &section, const QString &name, int value) {
  WriteValue(section, name, QString::number(value));
}

void TReg::WriteBool(const QString &section, const QString &name, bool value) {
  WriteValue(section, name, value ? "1" : "0");
}

void TReg::LoadFormPlacement(QWidget *form) const {
  const QString section = form->objectName();
  if (ReadBool(section, "MaxState", false)) {
    form->setWindowState(Qt::WindowMaximized);
    return;
  }
  // Centred on the desktop unless stored coordinates say otherwise.
  if (QScreen *scr = QGuiApplication::primaryScreen()) {
    QRect desk = scr->availableGeometry();
    form->move(desk.x() + (desk.width() - form->width()) / 2,
               desk.y() + (desk.height() - form->height()) / 2);
  }
  QString v;
  auto stored = [&](const char *name, int &out) {
    if (!ReadValue(section, name, v))
      return false;
    bool ok = false;
    out = v.trimmed().toInt(&ok);
    return ok;
  };
  int n;
  if (stored("Left", n))
    form->move(n, form->y());
  if (stored("Top", n))
    form->move(form->x(), n);
  if (stored("Width", n))
    form->resize(n, form->height());
  if (stored("Height", n))
    form->resize(form->width(), n);
}

void TReg::SaveFormPlacement(QWidget *form) {
  const QString section = form->objectName();
  Qt::WindowStates st = form->windowState();
  if (st & Qt::WindowMinimized)
    return;
  if (st & Qt::WindowMaximized) {
    WriteBool(section, "MaxState", true);
    return;
  }
  // One accessor for the five values, so they land together.
  auto s = OpenStore(SettingsFile());
  if (!s)
    ThrowSetDataFailed("MaxState");
  s->beginGroup(section);
  s->setValue("MaxState", "0");
  // A compositor that places windows itself reports (0,0) for every one: the
  // position stored by a start that could place the window stays.
  if (!CompositorPlacesWindows()) {
    s->setValue("Left", QString::number(form->x()));
    s->setValue("Top", QString::number(form->y()));
  }
  s->setValue("Width", QString::number(form->width()));
  s->setValue("Height", QString::number(form->height()));
  s->endGroup();
  Commit(*s, "MaxState");
}
