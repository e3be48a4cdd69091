#include "platform/tags/Mp4Tags.h"

#include <taglib/mp4file.h>
#include <taglib/tfilestream.h>

#include "platform/base/NativePath.h"
#include "platform/tags/TagBlocks.h"

namespace Mp4Tags {

QString ItunSmpb(int delay, qint64 padding, qint64 samples) {
  // iTunes' own items carry these leading spaces and the eight zero fields after.
  QString s = QString(" 00000000 %1 %2 %3")
                  .arg(delay, 8, 16, QLatin1Char('0'))
                  .arg(padding, 8, 16, QLatin1Char('0'))
                  .arg(samples, 16, 16, QLatin1Char('0'))
                  .toUpper();
  for (int i = 0; i < 8; ++i)
    s += " 00000000";
  return s;
}

bool Write(const QString &path, const TTags &tags, const QString &itunSmpb, QString *why) {
  const QByteArray name = NativePath(path);
  TagLib::FileStream stream(name.constData());
  TagLib::MP4::File f(&stream, false);
  if (!f.isValid() || !f.tag()) {
    *why = QStringLiteral("the MP4 file written cannot be read back");
    return false;
  }
  TagLib::MP4::Tag *t = f.tag();
  const auto text = [](const QString &s) { return TagLib::String(s.toStdString(), TagLib::String::UTF8); };
  for (const auto &[atom, item] : TagBlocks::Mp4Items(tags))
    t->setItem(atom, item);
  t->setItem("----:com.apple.iTunes:iTunSMPB", TagLib::StringList(text(itunSmpb)));
  if (!f.save()) {
    *why = QStringLiteral("its tags cannot be written");
    return false;
  }
  return true;
}

} // namespace Mp4Tags
