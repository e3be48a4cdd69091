// The library file: whatever is read, saving it and reading that again gives
// the same songs, and the saved form is clean text that saves as itself.
//
// Large files are read, indexed and written on several cores. There the input,
// made a file of its own (a header before it, a line end after it), is
// repeated past the sizes where that work is split, and to that many sections
// where its sections are small: that reads as the songs of one copy repeated
// and writes as one copy's written form repeated. The split sizes are made
// kScale times smaller meanwhile, so that many inputs a second are tried.
#include <QByteArray>
#include <algorithm>
#include <vector>

#include "fuzz/targets/FuzzTargets.h"
#include "library/ListStore.h"
#include "platform/base/Parallel.h"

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

void FuzzLibraryFileLarge(const uint8_t *data, size_t size) {
  constexpr int kScale = 64;
  struct TSmallGrains {
    TSmallGrains() { ParallelGrainDivisor = kScale; }
    ~TSmallGrains() { ParallelGrainDivisor = 1; }
  } smallGrains;
  QByteArray copy =
      "[#]\r\n" + QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)) + "\r\n";
  copy.replace('\0', ' '); // a NUL would end the text in the first copy
  TListStore one;
  one.LoadFromBytes(copy);
  // Past the sizes where the work is split: bytes, sections to index, sections to write.
  constexpr qsizetype kBytes = 600 * 1024 / kScale, kSections = 45000 / kScale,
                      kMaxBytes = 2 * 1024 * 1024 / kScale;
  qsizetype copies = std::max<qsizetype>(2, kBytes / copy.size() + 1);
  if (one.SectionCount() * copies < kSections)
    copies =
        std::max(copies, std::min(kSections / one.SectionCount() + 1, kMaxBytes / copy.size()));
  TListStore many;
  many.LoadFromBytes(copy.repeated(copies));

  FuzzCheck(many.SectionCount() == one.SectionCount() * copies,
            "a large library holds another number of sections");
  FuzzCheck(many.LoadedDamaged() == one.LoadedDamaged(),
            "a large library reads as damaged otherwise");
  const std::vector<TSong> songs = Songs(one);
  std::vector<TSong> repeated;
  for (qsizetype i = 0; i < copies; ++i)
    repeated.insert(repeated.end(), songs.begin(), songs.end());
  FuzzCheck(Songs(many) == repeated, "a large library reads as other songs");
  FuzzCheck(many.ToBytes() == one.ToBytes().repeated(copies), "a large library writes otherwise");
}
