#pragma once
// Where the tags an output file carries come from.
//
// An output's tags are gathered from several sources asked in a fixed order
// (the library's record for the source path, the source file's own tags, a
// CD's CD-Text); each field comes from the first source that has it, so a
// library title and a file's track number meet in one output.
#include <QString>
#include <vector>

#include "platform/tags/SongTags.h"

using SongTags::TPicture;
using SongTags::TTags;

// One place tags can come from. TagsOf gives what it knows of `source` (a file
// path or a CD track file), empty fields for what it does not; it never fails.
class TTagSource {
public:
  virtual ~TTagSource() = default;
  virtual TTags TagsOf(const QString &source) const = 0;
};

// The source file's own tags, every field of the map and the cover; none for
// a file that cannot be read or is no song.
class TFileTags : public TTagSource {
public:
  TTags TagsOf(const QString &source) const override;
};

// Each field, user text and the cover from the first of `sources` that has
// it. Null entries are skipped.
TTags ResolveTags(const QString &source, const std::vector<const TTagSource *> &sources);
