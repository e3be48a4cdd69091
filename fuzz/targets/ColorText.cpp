// Colour texts: any text either reads as no colour or as a value that its
// decimal and "$" hexadecimal spellings read as too.
#include <QString>

#include "fuzz/targets/FuzzTargets.h"
#include "platform/ui/ColorText.h"

void FuzzColorText(const uint8_t *data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  qint32 value = 0;
  if (!TryStringToColorValue(text, value))
    return;
  FuzzCheck(ColorFromValue(value).isValid(), "a colour text shows as no colour");
  const QString spellings[] = {QString::number(value),
                               "$" + QString::number(quint32(value), 16).toUpper()};
  for (const QString &s : spellings) {
    qint32 again = 0;
    FuzzCheck(TryStringToColorValue(s, again) && again == value,
              "a colour value reads differently in another spelling");
  }
}
