#pragma once
// One record as the library tree shows it, for the tree's builder and its
// changes alike.
#include "library/ListStore.h"
#include "library/SongNode.h"

// The values of the last section of the record's path (pointers into the
// store: a million records are read at once).
struct TShown {
  const QString *artist; // the artist node's caption: the album artist, else the artist
  const QString *album, *title;
  const TListSection *section;
  const QString *songArtist; // the song's own artist where it is not *artist, else null
  quint32 order;             // TrackOrder
};

// The artist node a record goes under: its album artist where it has one.
inline const QString &GroupArtist(const TListSection &e) {
  const QString &albumArtist = TListStore::ValueRef(&e, LineName::AlbumArtist);
  return albumArtist.isEmpty() ? TListStore::ValueRef(&e, LineName::Artist) : albumArtist;
}

inline TShown Shown(const TListStore &store, const TListSection &s) {
  const TListSection &e = store.Effective(s);
  const QString &artist = TListStore::ValueRef(&e, LineName::Artist);
  const QString &group = GroupArtist(e);
  return {&group,
          &TListStore::ValueRef(&e, LineName::Album),
          &TListStore::ValueRef(&e, LineName::Title),
          &s,
          &group == &artist || group == artist || artist.isEmpty() ? nullptr : &artist,
          TrackOrder(TListStore::ValueRef(&e, LineName::Track), TListStore::ValueRef(&e, LineName::Disc))};
}
