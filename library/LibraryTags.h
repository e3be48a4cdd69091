#pragma once
// The library's record of a song file as the tags of an output made from it:
// the title, artist and album the user gave the song.
#include "library/ListStore.h"
#include "platform/tags/Tags.h"

class TLibraryTags : public TTagSource {
public:
  // The store is read, never changed, and must outlive this source; many
  // threads may ask at once while nothing writes to it.
  explicit TLibraryTags(const TListStore &store) : store_(store) {}
  // The record of the source's path, as given or made absolute (a command
  // line's relative name), else of the file it resolves to.
  TTags TagsOf(const QString &source) const override;

private:
  const TListStore &store_;
};

// A CD track file's number, the one thing every track knows of itself, and
// the disc's CD-Text (a drive's, or a disc image's TITLE and PERFORMER lines).
// For one thread at a time, as the CD layer is.
class TCdTrackTags : public TTagSource {
public:
  TTags TagsOf(const QString &trackFile) const override;
};

// The tags of an output made from `source`, the same for the window's jobs
// and the command line: the library's record (when a store is given), then
// the file's own tags, or for a CD track file its number.
TTags OutputTags(const QString &source, bool cdTrack, const TListStore *library);
