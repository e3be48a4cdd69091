// The library file: whatever is read, saving it and reading that again gives
// the same songs, and the saved form is clean text that saves as itself.
#include <QByteArray>
#include <vector>

#include "fuzz/targets/FuzzTargets.h"
#include "library/ListStore.h"

namespace {

struct TSong {
  QString fileName, artist, album, title;
  bool operator==(const TSong &) const = default;
};

// The songs as the tree shows them: one a section, with the values lookups reach.
std::vector<TSong> Songs(const TListStore &store) {
  std::vector<TSong> songs;
  for (const TListSection &s : store.Sections()) {
    const TListSection *e = &store.Effective(s);
    songs.push_back({s.name, TListStore::Value(e, "Artist"), TListStore::Value(e, "Album"),
                     TListStore::Value(e, "Title")});
  }
  return songs;
}

} // namespace

void FuzzLibraryFile(const uint8_t *data, size_t size) {
  TListStore read;
  read.LoadFromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  const QByteArray saved = read.ToBytes();
  TListStore again;
  again.LoadFromBytes(saved);
  FuzzCheck(Songs(again) == Songs(read), "the saved library reads back as other songs");
  FuzzCheck(!again.LoadedDamaged(), "the saved library reads as damaged");
  FuzzCheck(again.ToBytes() == saved, "the saved library saves differently");
}
