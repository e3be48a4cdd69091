#include "platform/tags/ReplayGainTags.h"

#include <cerrno>
#include <QFile>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include "platform/base/FileExists.h"
#include "platform/base/NativePath.h"
#include "platform/base/SafeFile.h"
#include "platform/codec/FileKind.h"
#include "platform/tags/SongTags.h"

namespace ReplayGain {
namespace {

using TFormat = FileKind::THeadFormat;

// The four fields in the order of TValues, named as the field map names them.
constexpr SongTags::TField kFields[] = {SongTags::TField::TrackGain, SongTags::TField::TrackPeak,
                                        SongTags::TField::AlbumGain, SongTags::TField::AlbumPeak};
const char *Key(int i) { return SongTags::NamesOf(kFields[i]).Vorbis; }
constexpr const char *kR128Keys[] = {"R128_TRACK_GAIN", "R128_ALBUM_GAIN"};
// R128 gains are relative to -23 LUFS, ReplayGain's to -18.
constexpr double kR128Offset = -5.0;

double *Field(TValues &v, int i) {
  double *f[] = {&v.TrackGain, &v.TrackPeak, &v.AlbumGain, &v.AlbumPeak};
  return f[i];
}

// "-3.21 dB", "+1.5 dB", "0.988525": the number at its start.
double Number(const TagLib::String &s) {
  bool ok = false;
  const double d = QString::fromStdString(s.to8Bit(true)).trimmed().section(' ', 0, 0).toDouble(&ok);
  return ok && std::isfinite(d) ? d : NAN;
}

TagLib::String Text(const QString &s) { return TagLib::String(s.toStdString(), TagLib::String::UTF8); }

// The fields as (key, text) for a format that keeps ReplayGain's own names.
template <class Put> void EachKnown(const TValues &v, Put put) {
  TValues copy = v;
  for (int i = 0; i < 4; ++i) {
    const double d = *Field(copy, i);
    if (!std::isnan(d))
      put(Key(i), Text(i % 2 == 0 ? GainText(d) : PeakText(d)));
  }
}

// --- ID3v2: TXXX frames named by their description ---
void PutTxxx(TagLib::ID3v2::Tag *tag, const char *key, const TagLib::String &text) {
  const TagLib::String name(key);
  // Written the way other taggers name them: any case of the name is the same field.
  const TagLib::ID3v2::FrameList frames = tag->frameList("TXXX"); // a copy: frames go below
  for (TagLib::ID3v2::Frame *f : frames)
    if (auto *u = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame *>(f);
        u && u->description().upper() == name)
      tag->removeFrame(u);
  auto *frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::Latin1);
  frame->setDescription(name);
  frame->setText(text);
  tag->addFrame(frame);
}

void ReadTxxx(const TagLib::ID3v2::Tag *tag, TValues &v) {
  if (!tag)
    return;
  for (TagLib::ID3v2::Frame *f : tag->frameList("TXXX"))
    if (auto *u = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame *>(f)) {
      const TagLib::String name = u->description().upper();
      const TagLib::StringList fields = u->fieldList();
      for (int i = 0; i < 4; ++i)
        if (name == Key(i) && fields.size() > 1)
          *Field(v, i) = Number(fields[1]);
    }
}

// --- Vorbis comments, APE items, MP4 freeform atoms, ASF attributes ---
void ReadXiph(const TagLib::Ogg::XiphComment *c, TValues &v, bool r128) {
  if (!c)
    return;
  const TagLib::Ogg::FieldListMap &m = c->fieldListMap();
  auto get = [&](const char *key) {
    auto it = m.find(key);
    return it != m.end() && !it->second.isEmpty() ? Number(it->second.front()) : NAN;
  };
  if (r128) {
    v.TrackGain = get(kR128Keys[0]) / 256.0 - kR128Offset;
    v.AlbumGain = get(kR128Keys[1]) / 256.0 - kR128Offset;
    return;
  }
  for (int i = 0; i < 4; ++i)
    *Field(v, i) = get(Key(i));
}

void ReadApe(const TagLib::APE::Tag *t, TValues &v) {
  if (!t)
    return;
  const TagLib::APE::ItemListMap &m = t->itemListMap();
  for (int i = 0; i < 4; ++i)
    if (auto it = m.find(Key(i)); it != m.end())
      *Field(v, i) = Number(it->second.toString());
}

TagLib::String Mp4Key(int i) {
  return TagLib::String(SongTags::NamesOf(kFields[i]).Mp4);
}

// Opens the format's TagLib file, applies `use` to it, and tells whether
// the file was valid.
template <class Use> bool WithFile(const char *path, TFormat format, bool save, Use use) {
  auto run = [&](auto &file) {
    if (!file.isValid())
      return false;
    use(file);
    return !save || file.save();
  };
  switch (format) {
  case TFormat::Mp3: {
    TagLib::MPEG::File f(path, false);
    if (!f.isValid())
      return false;
    const bool had = f.hasID3v2Tag();
    const int version = had ? int(f.ID3v2Tag()->header()->majorVersion()) : 3;
    use(f);
    // Every other tag stays; the ID3v2 tag keeps its version (ours are 2.3).
    return !save || f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                           version == 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3,
                           TagLib::File::DoNotDuplicate);
  }
  case TFormat::Wav: {
    TagLib::RIFF::WAV::File f(path, false);
    if (!f.isValid())
      return false;
    use(f);
    return !save || f.save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone,
                           TagLib::ID3v2::v3);
  }
  case TFormat::Aiff: {
    TagLib::RIFF::AIFF::File f(path, false);
    return run(f);
  }
  case TFormat::Flac: {
    TagLib::FLAC::File f(path, false);
    return run(f);
  }
  case TFormat::Ogg: {
    TagLib::Ogg::Opus::File opus(path, false);
    if (opus.isValid())
      return run(opus);
    TagLib::Ogg::Vorbis::File vorbis(path, false);
    return run(vorbis);
  }
  case TFormat::Mp4: {
    TagLib::MP4::File f(path, false);
    return run(f);
  }
  case TFormat::WavPack: {
    TagLib::WavPack::File f(path, false);
    return run(f);
  }
  case TFormat::Ape: {
    TagLib::APE::File f(path, false);
    return run(f);
  }
  case TFormat::Musepack: {
    TagLib::MPC::File f(path, false);
    return run(f);
  }
  case TFormat::Asf: {
    TagLib::ASF::File f(path, false);
    return run(f);
  }
  default:
    return false;
  }
}

struct TReader {
  TValues &v;
  void operator()(TagLib::MPEG::File &f) { ReadTxxx(f.ID3v2Tag(), v); }
  void operator()(TagLib::RIFF::WAV::File &f) { ReadTxxx(f.ID3v2Tag(), v); }
  void operator()(TagLib::RIFF::AIFF::File &f) { ReadTxxx(f.tag(), v); }
  void operator()(TagLib::FLAC::File &f) { ReadXiph(f.xiphComment(), v, false); }
  void operator()(TagLib::Ogg::Opus::File &f) { ReadXiph(f.tag(), v, true); }
  void operator()(TagLib::Ogg::Vorbis::File &f) { ReadXiph(f.tag(), v, false); }
  void operator()(TagLib::WavPack::File &f) { ReadApe(f.APETag(), v); }
  void operator()(TagLib::APE::File &f) { ReadApe(f.APETag(), v); }
  void operator()(TagLib::MPC::File &f) { ReadApe(f.APETag(), v); }
  void operator()(TagLib::MP4::File &f) {
    for (int i = 0; f.tag() && i < 4; ++i)
      if (f.tag()->contains(Mp4Key(i)) && !f.tag()->item(Mp4Key(i)).toStringList().isEmpty())
        *Field(v, i) = Number(f.tag()->item(Mp4Key(i)).toStringList().front());
  }
  void operator()(TagLib::ASF::File &f) {
    for (int i = 0; f.tag() && i < 4; ++i)
      if (f.tag()->contains(Key(i)))
        *Field(v, i) = Number(f.tag()->attribute(Key(i)).front().toString());
  }
};

struct TWriter {
  const TValues &v;
  void Xiph(TagLib::Ogg::XiphComment *c) {
    EachKnown(v, [&](const char *k, const TagLib::String &t) { c->addField(k, t, true); });
  }
  void Ape(TagLib::APE::Tag *t) {
    EachKnown(v, [&](const char *k, const TagLib::String &s) { t->addValue(k, s, true); });
  }
  void operator()(TagLib::MPEG::File &f) {
    EachKnown(v, [&](const char *k, const TagLib::String &t) { PutTxxx(f.ID3v2Tag(true), k, t); });
  }
  void operator()(TagLib::RIFF::WAV::File &f) {
    EachKnown(v, [&](const char *k, const TagLib::String &t) { PutTxxx(f.ID3v2Tag(), k, t); });
  }
  void operator()(TagLib::RIFF::AIFF::File &f) {
    EachKnown(v, [&](const char *k, const TagLib::String &t) { PutTxxx(f.tag(), k, t); });
  }
  void operator()(TagLib::FLAC::File &f) { Xiph(f.xiphComment(true)); }
  void operator()(TagLib::Ogg::Vorbis::File &f) { Xiph(f.tag()); }
  void operator()(TagLib::Ogg::Opus::File &f) {
    // Opus players take only R128 tags, relative to the header's output gain,
    // which our encoder leaves at 0.
    if (v.HasTrack())
      f.tag()->addField(kR128Keys[0], TagLib::String::number(R128Q78(v.TrackGain)), true);
    if (v.HasAlbum())
      f.tag()->addField(kR128Keys[1], TagLib::String::number(R128Q78(v.AlbumGain)), true);
  }
  void operator()(TagLib::WavPack::File &f) { Ape(f.APETag(true)); }
  void operator()(TagLib::APE::File &f) { Ape(f.APETag(true)); }
  void operator()(TagLib::MPC::File &f) { Ape(f.APETag(true)); }
  void operator()(TagLib::MP4::File &f) {
    TValues copy = v;
    for (int i = 0; i < 4; ++i)
      if (const double d = *Field(copy, i); !std::isnan(d))
        f.tag()->setItem(Mp4Key(i), TagLib::MP4::Item(TagLib::StringList(
                                        Text(i % 2 == 0 ? GainText(d) : PeakText(d)))));
  }
  void operator()(TagLib::ASF::File &f) {
    EachKnown(v, [&](const char *k, const TagLib::String &t) { f.tag()->setAttribute(k, t); });
  }
};

// What the file is by its first bytes, as the decoders tell it: TagLib's
// class for it is chosen by that, without reading its tags or opening a
// decoder (a song's start asks this of every song played). None for what is
// no regular file or cannot be read.
std::optional<TFormat> FormatOf(const QByteArray &path) {
  QFile f;
  if (!FileExists(PathFromNative(path)) || !OpenNative(f, PathFromNative(path), QIODevice::ReadOnly))
    return std::nullopt;
  const QByteArray head = f.read(12);
  QByteArray behind;
  if (const qint64 tag = FileKind::Id3v2TagBytes(head); tag > 0 && f.seek(tag))
    behind = f.read(12);
  return FileKind::Sniff(head, behind);
}

// Copies the file's bytes into the temporary's descriptor.
bool CopyInto(const QByteArray &from, int to, QString *why) {
  const int in = open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) {
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  char buf[1 << 16];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(in, buf, sizeof buf);
    if (n == 0)
      break;
    if (n < 0 && errno == EINTR)
      continue;
    for (ssize_t done = 0; ok && n > 0 && done < n;) {
      const ssize_t w = write(to, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR)
        continue;
      ok = w > 0;
      done += w > 0 ? w : 0;
    }
    if (n < 0 || !ok) {
      *why = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
      ok = false;
      break;
    }
  }
  close(in);
  return ok;
}

} // namespace

QString GainText(double db) { return QString::asprintf("%.2f dB", db); }
QString PeakText(double peak) { return QString::asprintf("%.6f", peak); }
int R128Q78(double db) { return int(std::lround(qBound(-128.0, db + kR128Offset, 127.99) * 256)); }

TValues Read(const QByteArray &path) {
  TValues v;
  if (const std::optional<TFormat> format = FormatOf(path))
    WithFile(path.constData(), *format, false, TReader{v});
  return v;
}

bool Write(const QByteArray &path, const TValues &v, QString *why) {
  const std::optional<TFormat> format = FormatOf(path);
  if (!format) {
    *why = "cannot be read";
    return false;
  }
  // A file the user made read-only is theirs to keep as it is, even where
  // the folder would let a new one take its name.
  struct stat st{};
  if (stat(path.constData(), &st) != 0 || (st.st_mode & 0222) == 0 ||
      access(path.constData(), W_OK) != 0) {
    *why = "is read-only";
    return false;
  }
  TSafeFile temp;
  const QString name = PathFromNative(path);
  if (!temp.Create(name, why) || !CopyInto(path, temp.Handle(), why))
    return false;
  if (!WithFile(NativePath(temp.TempPath()).constData(), *format, true, TWriter{v})) {
    *why = "its tags cannot be written";
    return false;
  }
  return temp.Commit({}, why);
}

} // namespace ReplayGain
