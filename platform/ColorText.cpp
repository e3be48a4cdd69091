#include "platform/ColorText.h"

QColor ColorFromBgr(unsigned bgr) {
  return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

bool TryStringToColor(const QString &text, QColor &out) {
  const QString t = text.trimmed();
  static const struct {
    const char *name;
    unsigned bgr;
  } names[] = {{"clBlack", 0x000000}, {"clWhite", 0xFFFFFF}, {"clSilver", 0xC0C0C0},
               {"clLime", 0x00FF00}};
  for (const auto &n : names)
    if (t.compare(n.name, Qt::CaseInsensitive) == 0) {
      out = ColorFromBgr(n.bgr);
      return true;
    }
  bool ok = false;
  qlonglong v = t.startsWith('$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
  if (!ok)
    return false;
  out = ColorFromBgr(unsigned(v) & 0xFFFFFF);
  return true;
}

QColor StringToColor(const QString &text, const QColor &def) {
  QColor c;
  return TryStringToColor(text, c) ? c : def;
}
