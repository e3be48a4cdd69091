// A song file's tags made a library record: whatever the bytes, reading them
// ends, every field of the record is one trimmed line of text that the
// library file holds and reads back as itself, and a missing tag leaves no
// field empty where the file's name and folders give one.
#include <QByteArray>

#include "fuzz/targets/FuzzTargets.h"
#include "library/ImportJob.h"
#include "library/ListStore.h"
#include "platform/tags/SongTags.h"

namespace {

bool OneTrimmedLine(const QString &s) {
  for (QChar c : s)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      return false;
  return s == s.trimmed();
}

} // namespace

void FuzzTagRecord(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const SongTags::TSongFile song = SongTags::ReadBytes(bytes);
  FuzzCheck((song.Format == SongTags::TFormat::None) == (song.Error == SongTags::TError::NotASong),
            "a file is refused for another reason than its content, or taken without a format");
  FuzzCheck(song.Tags.Track >= 0, "a negative track number");

  const QString path = QStringLiteral("/music/Some Artist/Some Album/track.mp3");
  const TImportedSong rec = ImportedSong(path, song.Tags);
  for (const QString *field : {&rec.Artist, &rec.Album, &rec.Title})
    FuzzCheck(!field->isEmpty() && OneTrimmedLine(*field), "a record field is empty or not one trimmed line");

  TListStore store;
  store.WriteString(rec.FileName, "Artist", rec.Artist);
  store.WriteString(rec.FileName, "Album", rec.Album);
  store.WriteString(rec.FileName, "Title", rec.Title);
  TListStore back;
  back.LoadFromBytes(store.ToBytes());
  FuzzCheck(back.ReadString(path, "Artist") == rec.Artist && back.ReadString(path, "Album") == rec.Album &&
                back.ReadString(path, "Title") == rec.Title,
            "a record made from tags does not read back from the library file as itself");
}
