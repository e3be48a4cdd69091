#pragma once
// One record as the library tree shows it, for the tree's builder and its
// changes alike.
#include "library/ListStore.h"
#include "library/SongNode.h"

// The values of the last section of the record's path (pointers into the
// store: a million records are read at once).
struct TShown {
  const QString *artist, *album, *title;
  const TListSection *section;
};

inline TShown Shown(const TListStore &store, const TListSection &s) {
  const TListSection &e = store.Effective(s);
  return {&TListStore::ValueRef(&e, LineName::Artist), &TListStore::ValueRef(&e, LineName::Album),
          &TListStore::ValueRef(&e, LineName::Title), &s};
}
