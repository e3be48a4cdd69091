#include "platform/tags/CoverArt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <memory>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>

#include "platform/base/FileExists.h"
#include "platform/base/NativePath.h"
#include "platform/base/SafeFile.h"
#include "platform/codec/FileKind.h"

namespace CoverArt {

namespace {

QByteArray Bytes(const TagLib::ByteVector &v) {
  if (v.size() == 0 || qsizetype(v.size()) > kMaxCoverBytes)
    return {};
  return QByteArray(v.data(), qsizetype(v.size()));
}

QByteArray FromId3v2(TagLib::ID3v2::Tag *tag) {
  if (!tag)
    return {};
  QByteArray first;
  for (TagLib::ID3v2::Frame *frame : tag->frameList("APIC")) {
    auto *pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
    if (!pic)
      continue;
    const QByteArray bytes = Bytes(pic->picture());
    if (pic->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover && !bytes.isEmpty())
      return bytes;
    if (first.isEmpty())
      first = bytes;
  }
  return first;
}

QByteArray FromFlac(TagLib::FLAC::File &file) {
  QByteArray first;
  for (TagLib::FLAC::Picture *pic : file.pictureList()) {
    const QByteArray bytes = Bytes(pic->data());
    if (pic->type() == TagLib::FLAC::Picture::FrontCover && !bytes.isEmpty())
      return bytes;
    if (first.isEmpty())
      first = bytes;
  }
  return first.isEmpty() ? FromId3v2(file.ID3v2Tag()) : first;
}

QByteArray FromMp4(TagLib::MP4::File &file) {
  TagLib::MP4::Tag *tag = file.tag();
  if (!tag || !tag->contains("covr"))
    return {};
  const TagLib::MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
  return covers.isEmpty() ? QByteArray() : Bytes(covers.front().data());
}

} // namespace

QByteArray EmbeddedCover(const QByteArray &path) {
  const QString name = PathFromNative(path);
  if (!FileExists(name))
    return {};
  QFile head;
  if (!OpenNative(head, name, QIODevice::ReadOnly))
    return {};
  const QByteArray start = head.read(FileKind::kHeadBytes);
  QByteArray behindTag;
  if (const qint64 tag = FileKind::Id3v2TagBytes(start); tag > 0 && head.seek(tag))
    behindTag = head.read(FileKind::kHeadBytes);
  head.close();
  using FileKind::THeadFormat;
  const THeadFormat kind = FileKind::Sniff(start, behindTag);
  const std::string file = path.toStdString();
  // Pictures only: no audio properties are read.
  if (kind == THeadFormat::Mp3) {
    TagLib::MPEG::File f(file.c_str(), false);
    return f.isValid() ? FromId3v2(f.ID3v2Tag()) : QByteArray();
  }
  if (kind == THeadFormat::Flac) {
    TagLib::FLAC::File f(file.c_str(), false);
    return f.isValid() ? FromFlac(f) : QByteArray();
  }
  if (kind == THeadFormat::Mp4) {
    TagLib::MP4::File f(file.c_str(), false);
    return f.isValid() ? FromMp4(f) : QByteArray();
  }
  return {};
}

QString CoverFile(const QString &songPath, const QString &cacheFolder) {
  const QByteArray embedded = EmbeddedCover(NativePath(songPath));
  if (!embedded.isEmpty()) {
    const QString cached =
        cacheFolder + "/" +
        QString::fromLatin1(QCryptographicHash::hash(embedded, QCryptographicHash::Sha1).toHex()) +
        (embedded.startsWith("\x89PNG") ? ".png" : ".jpg");
    if (FileExists(cached))
      return cached;
    if (QDir().mkpath(cacheFolder) && ReplaceFileAtomically(cached, embedded, nullptr, {false, true}))
      return cached;
    return FileExists(cached) ? cached : QString(); // another start wrote it meanwhile
  }
  const QDir folder(FolderOf(songPath));
  for (const QString &name : folder.entryList(QDir::Files)) {
    const QString lower = name.toLower();
    if (lower == "cover.jpg" || lower == "folder.jpg")
      return folder.filePath(name);
  }
  return {};
}

} // namespace CoverArt
