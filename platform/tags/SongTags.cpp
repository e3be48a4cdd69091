#include "platform/tags/SongTags.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfile.h>
#include <taglib/tiostream.h>
#include <taglib/xiphcomment.h>

#include "platform/codec/FfmpegInput.h"
#include "platform/codec/FileKind.h"
#include "platform/tags/ContainerTags.h"
#include "platform/tags/MpegFrames.h"
#include "platform/tags/TagRead.h"

namespace SongTags {

namespace {

// A TagLib file over a stream, without a format of its own: the tags are
// read at the places found here, so that their sizes can be checked first.
class TRawFile : public TagLib::File {
public:
  explicit TRawFile(TagLib::IOStream *stream) : TagLib::File(stream) {}
  TagLib::Tag *tag() const override { return nullptr; }
  TagLib::AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

// A song file opened for reading its tags: its first and last bytes, where
// the tags lie, read once each, and everything else read where it is asked
// for. A buffered stream would read anew after every seek, and a tag read
// looks at both ends of the file several times.
class TTagStream : public TagLib::IOStream {
public:
  // fd: open for reading, owned from here on.
  TTagStream(int fd, qint64 size) : fd_(fd), size_(size) {
    head_ = ReadAt(0, qMin<qint64>(size, kHeadBytes));
    const qint64 tailFrom = qMax<qint64>(head_.size(), size - kTailBytes);
    tail_ = ReadAt(tailFrom, size - tailFrom);
    tailFrom_ = tailFrom;
  }
  ~TTagStream() override { ::close(fd_); }
  TagLib::FileName name() const override { return ""; }
  TagLib::ByteVector readBlock(unsigned long length) override {
    const qint64 n = qBound<qint64>(0, qint64(length), size_ - pos_);
    TagLib::ByteVector b;
    if (pos_ + n <= head_.size())
      b = head_.mid(unsigned(pos_), unsigned(n));
    else if (pos_ >= tailFrom_)
      b = tail_.mid(unsigned(pos_ - tailFrom_), unsigned(n));
    else
      b = ReadAt(pos_, n);
    pos_ += b.size();
    return b;
  }
  void writeBlock(const TagLib::ByteVector &) override {}
  void insert(const TagLib::ByteVector &, unsigned long, unsigned long) override {}
  void removeBlock(unsigned long, unsigned long) override {}
  bool readOnly() const override { return true; }
  bool isOpen() const override { return true; }
  void seek(long offset, Position p) override {
    const qint64 from = p == Beginning ? 0 : p == Current ? pos_ : size_;
    pos_ = qMax<qint64>(0, from + offset);
  }
  long tell() const override { return long(pos_); }
  long length() override { return long(size_); }
  void truncate(long) override {}

private:
  // Tags and the first frames lie within these in all but a few files.
  static constexpr qint64 kHeadBytes = 16 * 1024, kTailBytes = 4 * 1024;
  TagLib::ByteVector ReadAt(qint64 at, qint64 n) const {
    TagLib::ByteVector b(unsigned(qMax<qint64>(0, n)), '\0');
    qint64 got = 0;
    while (got < n) {
      const ssize_t r = ::pread(fd_, b.data() + got, size_t(n - got), off_t(at + got));
      if (r < 0 && errno == EINTR)
        continue;
      if (r <= 0)
        break;
      got += r;
    }
    b.resize(unsigned(got));
    return b;
  }
  const int fd_;
  const qint64 size_;
  qint64 pos_ = 0, tailFrom_ = 0;
  TagLib::ByteVector head_, tail_;
};

// TagLib names a frame's header type only to its own classes and to frames.
class TFrameNames : public TagLib::ID3v2::Frame {
public:
  using THeader = TagLib::ID3v2::Frame::Header;
};

// Parses only the frames asked for (the library's fields, or all), and of those none compressed (a small
// compressed frame may inflate a thousandfold) nor too large for its kind.
// Every other frame stays an unparsed block that shares the tag's bytes, so a
// 16 MB picture costs nothing more where only names are read.
class TFrameFilter : public TagLib::ID3v2::FrameFactory {
public:
  static const TFrameFilter *For(TRead what) {
    static const TFrameFilter names(TRead::Names), everything(TRead::Everything);
    return what == TRead::Names ? &names : &everything;
  }

protected:
  explicit TFrameFilter(TRead what) : what_(what) {}
  bool updateFrame(TFrameNames::THeader *h) const override {
    // The library's fields: the names, track and disc, album artist, year, compilation.
    static const char *const names[] = {"TIT2", "TPE1", "TALB", "TRCK", "TPE2", "TPOS",
                                        "TYER", "TDRC", "TCMP", // 2.3 and 2.4
                                        "TT2", "TP1", "TAL", "TRK", "TP2", "TPA", "TYE", "TCP"}; // 2.2
    const TagLib::ByteVector id = h->frameID();
    const bool picture = id == "APIC" || id == "PIC";
    bool want = what_ == TRead::Everything;
    for (const char *n : names)
      want = want || id == n;
    const qint64 limit = picture ? kMaxCoverBytes + 64 * 1024 : kMaxTagTextBytes;
    if (!want || h->compression() || h->frameSize() > limit)
      return false;
    return FrameFactory::updateFrame(h);
  }

private:
  TRead what_;
};

// ID3v1 has no encoding of its own: TagLib reads it as Latin-1, which keeps
// every byte; taggers that wrote UTF-8 get their text back.
QString FromLatinBytes(const TagLib::String &s) {
  const TagLib::ByteVector b = s.data(TagLib::String::Latin1);
  const QByteArrayView bytes(b.data(), qsizetype(b.size()));
  QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError())
    text = QString::fromLatin1(bytes);
  return CleanName(text);
}

void FromId3v1(const TagLib::ID3v1::Tag &v1, TTags &into) {
  TTags t;
  t.Title = FromLatinBytes(v1.title());
  t.Artist = FromLatinBytes(v1.artist());
  t.Album = FromLatinBytes(v1.album());
  t.Track = int(v1.track());
  if (v1.year() > 0)
    t.Set(TField::Date, QString::number(v1.year()));
  t.Set(TField::Genre, FromLatinBytes(v1.genre()));
  t.Set(TField::Comment, FromLatinBytes(v1.comment()));
  into.FillFrom(t);
}

quint32 U32Le(const TagLib::ByteVector &b, unsigned at) { return b.toUInt(at, false); }

qint64 Id3v2Size(const TagLib::ByteVector &head) {
  return FileKind::Id3v2TagBytes(QByteArray(head.data(), qsizetype(head.size())));
}

// How far past a tag the first frame may lie: taggers leave padding beyond
// the size they wrote, and mpg123 skips such junk too. Most files have their
// first frame at once, so a short look comes first.
constexpr unsigned kFrameLookBytes = 4 * 1024, kFrameSearchBytes = 64 * 1024;

TFormat FromKind(FileKind::THeadFormat k) { return TFormat(int(k) + 1); }
static_assert(TFormat::Video == TFormat(int(FileKind::THeadFormat::Video) + 1));

TFormat FormatAt(TRawFile &f, qint64 length, qint64 *id3v2End) {
  f.seek(0);
  const TagLib::ByteVector head = f.readBlock(FileKind::kHeadBytes);
  const QByteArray first(head.data(), qsizetype(head.size()));
  QByteArray behind;
  if (const qint64 tag = Id3v2Size(head); tag > 0 && tag < length) {
    f.seek(long(tag));
    const TagLib::ByteVector b = f.readBlock(FileKind::kHeadBytes);
    behind = QByteArray(b.data(), qsizetype(b.size()));
  }
  const FileKind::THeadFormat kind = FileKind::Sniff(first, behind);
  if (kind != FileKind::THeadFormat::Mp3) {
    if (!behind.isEmpty() && FileKind::SniffHead(first) == FileKind::THeadFormat::Mp3)
      *id3v2End = Id3v2Size(head); // the stream starts behind the tag
    return FromKind(kind);
  }
  *id3v2End = qMin(Id3v2Size(head), length);
  for (unsigned look : {kFrameLookBytes, kFrameSearchBytes}) {
    f.seek(long(*id3v2End));
    const TagLib::ByteVector bytes = f.readBlock(look);
    const bool endsFile = *id3v2End + qint64(bytes.size()) >= length;
    if (MpegFrames::HasFrames(reinterpret_cast<const uchar *>(bytes.data()), bytes.size(), endsFile))
      return TFormat::Mp3;
    if (endsFile)
      break;
  }
  return TFormat::None;
}

void ReadMp3Tags(TRawFile &f, qint64 length, qint64 id3v2End, TRead what, TTags &tags) {
  if (id3v2End > 0)
    FromId3v2(TagLib::ID3v2::Tag(&f, 0, TFrameFilter::For(what)), tags);
  qint64 end = length; // where an APE tag's footer would end
  std::unique_ptr<TagLib::ID3v1::Tag> v1;
  if (length - 128 >= id3v2End) {
    f.seek(long(length - 128));
    if (f.readBlock(3) == "TAG") {
      v1 = std::make_unique<TagLib::ID3v1::Tag>(&f, long(length - 128));
      end -= 128;
    }
  }
  if (end - 32 >= id3v2End) {
    f.seek(long(end - 32));
    const TagLib::ByteVector footer = f.readBlock(32);
    // The size counts the items and the footer; a header may precede them.
    if (footer.size() == 32 && footer.startsWith("APETAGEX") && U32Le(footer, 12) <= kMaxTagTextBytes &&
        qint64(U32Le(footer, 12)) <= end - id3v2End) {
      FromApe(TagLib::APE::Tag(&f, long(end - 32)), tags);
    }
  }
  if (v1)
    FromId3v1(*v1, tags);
}

void ReadWavTags(TRawFile &f, qint64 length, TRead what, TTags &tags) {
  f.seek(0);
  const TagLib::ByteVector riff = f.readBlock(12);
  if (!riff.startsWith("RIFF"))
    return; // RF64 and Wave64 carry no tags we read
  std::unique_ptr<TagLib::ID3v2::Tag> id3;
  std::unique_ptr<TagLib::RIFF::Info::Tag> info;
  for (qint64 at = 12; at + 8 <= length;) {
    f.seek(long(at));
    const TagLib::ByteVector head = f.readBlock(8);
    if (head.size() < 8)
      break;
    const qint64 size = U32Le(head, 4);
    const TagLib::ByteVector id = head.mid(0, 4);
    if (at + 8 + size > length)
      break; // damaged: no chunk past this one can be trusted
    if ((id == "id3 " || id == "ID3 ") && !id3) {
      id3 = std::make_unique<TagLib::ID3v2::Tag>(&f, long(at + 8), TFrameFilter::For(what));
    } else if (id == "LIST" && !info && size >= 4 && size <= kMaxTagTextBytes) {
      const TagLib::ByteVector data = f.readBlock(unsigned(size));
      if (data.startsWith("INFO"))
        info = std::make_unique<TagLib::RIFF::Info::Tag>(data);
    }
    at += 8 + size + (size & 1);
  }
  if (id3)
    FromId3v2(*id3, tags);
  if (info)
    FromInfo(*info, tags);
}

// The metadata blocks after "fLaC" at `start`: each a header of a last-block
// flag, a type and a 24-bit size; type 4 holds the Vorbis comments, type 6 a
// picture.
void ReadFlacBlocks(TRawFile &f, qint64 length, qint64 start, TRead what, TTags &tags) {
  std::vector<TagLib::ByteVector> pictures;
  bool comments = false;
  for (qint64 at = start + 4; at + 4 <= length;) {
    f.seek(long(at));
    const TagLib::ByteVector head = f.readBlock(4);
    if (head.size() < 4)
      break;
    const uchar flags = uchar(head[0]);
    const qint64 size = qint64(uchar(head[1])) << 16 | qint64(uchar(head[2])) << 8 | uchar(head[3]);
    if (at + 4 + size > length)
      break; // damaged: no block past this one can be trusted
    const int type = flags & 0x7F;
    if (type == 4 && !comments && size <= kMaxTagTextBytes) {
      FromXiph(TagLib::Ogg::XiphComment(f.readBlock(unsigned(size))), tags);
      comments = true;
      if (what == TRead::Names)
        break;
    } else if (type == 6 && what == TRead::Everything) {
      pictures.push_back(f.readBlock(unsigned(size)));
    }
    if (flags & 0x80)
      break;
    at += 4 + size;
  }
  FromFlacPictures(pictures, tags);
}

// Whether the metadata after "fLaC" at `start` are whole: a STREAMINFO block
// first, and every block up to the last one inside the file. A file of
// "fLaC" alone, or cut inside its metadata, holds no song.
bool FlacMetadataWhole(TRawFile &f, qint64 length, qint64 start) {
  for (qint64 at = start + 4, block = 0; at + 4 <= length; ++block) {
    f.seek(long(at));
    const TagLib::ByteVector head = f.readBlock(4);
    if (head.size() < 4)
      return false;
    const uchar flags = uchar(head[0]);
    const qint64 size = qint64(uchar(head[1])) << 16 | qint64(uchar(head[2])) << 8 | uchar(head[3]);
    if (at + 4 + size > length || (block == 0 && ((flags & 0x7F) != 0 || size != 34)))
      return false;
    if (flags & 0x80)
      return true;
    at += 4 + size;
  }
  return false;
}

// A FLAC file's tags: its Vorbis comments and pictures; an ID3v2 tag in front
// of the stream, which some taggers write, only fills what they leave empty.
void ReadFlacTags(TRawFile &f, qint64 length, qint64 start, TRead what, TTags &tags) {
  ReadFlacBlocks(f, length, start, what, tags);
  if (start > 0)
    FromId3v2(TagLib::ID3v2::Tag(&f, 0, TFrameFilter::For(what)), tags);
}

TSongFile ReadStream(TagLib::IOStream *stream, TRead what) {
  TSongFile song;
  TRawFile f(stream);
  const qint64 length = f.length();
  qint64 id3v2End = 0;
  song.Format = length > 0 ? FormatAt(f, length, &id3v2End) : TFormat::None;
  if (song.Format == TFormat::None) {
    song.Error = TError::NotASong;
    return song;
  }
  if (song.Format == TFormat::Mp3 || song.Format == TFormat::Aac)
    ReadMp3Tags(f, length, id3v2End, what, song.Tags);
  else if (song.Format == TFormat::Flac && !FlacMetadataWhole(f, length, id3v2End))
    song.Error = TError::Damaged;
  else if (song.Format == TFormat::Flac)
    ReadFlacTags(f, length, id3v2End, what, song.Tags);
  else if (song.Format == TFormat::Wav)
    ReadWavTags(f, length, what, song.Tags);
  else {
    ReadContainerTags(stream, FileKind::THeadFormat(int(song.Format) - 1), song.Tags);
    if (id3v2End > 0) // a tag some taggers put in front fills what is left
      FromId3v2(TagLib::ID3v2::Tag(&f, 0, TFrameFilter::For(what)), song.Tags);
  }
  if (song.Tags.Track < 0)
    song.Tags.Track = 0;
  if (what == TRead::Names) // the other fields, read on the way
    song.Tags = LibraryFields(song.Tags);
  return song;
}

bool IsGeneral(TFormat f) { return f > TFormat::Flac; }

// The general decoder's reasons for refusing a file, as the import gives them.
constexpr std::pair<TError, Ffmpeg::TError> kDecoderReasons[] = {
    {TError::Unreadable, Ffmpeg::TError::Unreadable},
    {TError::Damaged, Ffmpeg::TError::Damaged},
    {TError::NoAudio, Ffmpeg::TError::NoAudio},
    {TError::Protected, Ffmpeg::TError::Protected},
    {TError::Unsupported, Ffmpeg::TError::Unsupported},
};

// A container's tags say nothing of its audio: the general decoder finds
// its audio stream, so that a silent video or a protected song is refused
// here, as it would be when played. Its demuxer reads the container's
// index only, no audio.
void CheckAudio(TSongFile &song, bool opened, Ffmpeg::TError why) {
  if (opened)
    return;
  song.Error = TError::Damaged;
  for (const auto &[ours, decoders] : kDecoderReasons)
    if (decoders == why)
      song.Error = ours;
  song.Tags = TTags();
}

} // namespace

TTags LibraryFields(const TTags &tags) {
  TTags kept{tags.Title, tags.Artist, tags.Album, tags.Track};
  for (const TField f : {TField::Disc, TField::AlbumArtist, TField::Date, TField::Compilation})
    kept.Set(f, tags.Get(f));
  return kept;
}

QString ErrorText(TError e) {
  switch (e) {
  case TError::None:
    return QString();
  case TError::Missing:
    return QStringLiteral("no such file");
  case TError::NotAFile:
    return QStringLiteral("not a regular file");
  case TError::NotASong:
    return QStringLiteral("not an audio file of a known format");
  default:
    break;
  }
  for (const auto &[ours, decoders] : kDecoderReasons)
    if (ours == e)
      return Ffmpeg::ErrorText(decoders);
  return QString();
}

TSongFile ReadFile(const QByteArray &path, TRead what) {
  TSongFile song;
  Ffmpeg::TError error = Ffmpeg::TError::None;
  // Non-blocking, so a named pipe opens at once and is refused below.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    song.Error = errno == ENOENT ? TError::Missing : TError::Unreadable;
    return song;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    song.Error = TError::NotAFile;
    return song;
  }
  TTagStream stream(fd, st.st_size);
  song = ReadStream(&stream, what);
  if (song.Error == TError::None && IsGeneral(song.Format)) {
    const bool opened = Ffmpeg::TInput::OpenFile(path.toStdString(), &error) != nullptr;
    CheckAudio(song, opened, error);
  }
  return song;
}

TSongFile ReadBytes(const QByteArray &bytes, TRead what) {
  TagLib::ByteVectorStream stream(TagLib::ByteVector(bytes.constData(), unsigned(bytes.size())));
  TSongFile song = ReadStream(&stream, what);
  Ffmpeg::TError error = Ffmpeg::TError::None;
  if (song.Error == TError::None && IsGeneral(song.Format)) {
    const bool opened = Ffmpeg::TInput::OpenBytes(bytes, &error) != nullptr;
    CheckAudio(song, opened, error);
  }
  return song;
}

} // namespace SongTags
