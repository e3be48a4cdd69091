#pragma once
// The library file held in memory: an ordered list of sections named by song
// path, each an ordered list of name=value lines. Our own INI reader and
// writer, because the file must keep every line it was given (QSettings
// reorders, escapes and drops them).
//
// Section names (song paths) compare exactly, as the file system does; line
// names compare case-insensitively. Where a name occurs twice (two sections of
// one name, two lines of one name in a section) every lookup, write and removal
// reaches the last of them.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <deque>
#include <list>
#include <memory>
#include <vector>

struct TListLine {
  // The line's name, held once by the store for all lines of that name; null
  // for a line without "=", whose whole text is value.
  const QString *name = nullptr;
  // Its value, held by the store too: a value that repeats through the file
  // (an artist, a track number) once for all its lines, so that a line costs
  // two pointers. A value replaced stays held until the store is cleared.
  const QString *value = nullptr;
};

struct TListSection {
  QString name;
  std::vector<TListLine> lines;
  TListSection *prevSame = nullptr; // the earlier section of the same name, if any
  TListSection *nextSame = nullptr; // the later one, which lookups reach instead
  std::list<TListSection>::iterator self;
  quint64 seq = 0; // grows along the store order, never reused
  size_t hash = 0; // qHash of name
};

// The last section of each name: an open table probed linearly over the
// hashes the sections keep, so that joining a million sections hashes no text.
class TSectionIndex {
public:
  TListSection *Find(const QString &name, size_t hash) const;
  // Puts s in the place of its name; returns the section that held it.
  TListSection *Replace(TListSection *s);
  // Empties the place of s's name.
  void Remove(const TListSection *s);
  void Reserve(size_t sections);
  // Fills an empty table with sections given in store order, on several
  // threads; sections of one name are chained in that order.
  void Fill(const std::vector<TListSection *> &sections);
  void Clear();
  void Swap(TSectionIndex &o) noexcept;

private:
  size_t SlotOf(const QString &name, size_t hash) const;
  std::vector<TListSection *> slots_; // a power of two, at most half full
  size_t used_ = 0;
};

class TListStore {
public:
  TListStore() = default;
  TListStore(const TListStore &) = delete;
  TListStore &operator=(const TListStore &) = delete;

  void SetFileName(const QString &fileName) { fileName_ = fileName; }
  QString FileName() const { return fileName_; }

  // Drops everything and reads the file. A missing file gives an empty store;
  // so does something that is not a regular file (a folder, a named pipe),
  // which is refused: see Refused(). A file that exists but cannot be read
  // throws std::runtime_error and leaves the store empty.
  void Reload();
  // Drops everything and reads bytes by the file's reading rules.
  void LoadFromBytes(const QByteArray &bytes);
  // The written form: "[name]", its lines, an empty line; CR LF throughout.
  QByteArray ToBytes() const;
  // The written form piece by piece, made on several cores: each call gives
  // the next piece, a null one after the last. The store must not change
  // while the pieces are taken.
  std::function<QByteArray()> Pieces() const;
  // Replaces the file atomically with the written form: on any failure the
  // previous file stays whole and std::runtime_error is thrown. A refused file
  // is never replaced: saving throws.
  void Save();
  // A Save begun before new sections are appended (ListStoreSave.cpp): the
  // sections there now are written on a thread of its own while the caller
  // works on; meanwhile the store may only have new sections appended, and
  // Finish writes those and replaces the file as Save does. Dropped
  // unfinished, it leaves the file as it was.
  class TEarlySave {
  public:
    explicit TEarlySave(TListStore &store);
    TEarlySave(const TEarlySave &) = delete;
    TEarlySave &operator=(const TEarlySave &) = delete;
    ~TEarlySave();
    // Before any other change than appending: the writing stops, and Finish
    // saves as Save does.
    void Stop();
    // Throws as Save.
    void Finish();

  private:
    void Abandon(); // stops the writing, the old file left in place
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
  };

  void Clear();
  // Exchanges the whole content, file name included; sections keep their
  // addresses.
  void Swap(TListStore &other);
  int SectionCount() const { return int(sections_.size()); }
  // Section names in store order, duplicates included.
  QStringList SectionNames() const;
  bool SectionExists(const QString &section) const { return Find(section) != nullptr; }
  const TListSection *Find(const QString &section) const;
  // The value of the last line called name; def when there is none.
  static QString Value(const TListSection *s, const QString &name, const QString &def = QString());
  // The same without a copy: the value itself, or an empty text; it lives as
  // long as its line.
  static const QString &ValueRef(const TListSection *s, const QString &name);
  QString ReadString(const QString &section, const QString &name,
                     const QString &def = QString()) const;
  // Replaces the line in place, or appends it; creates the section at the end.
  void WriteString(const QString &section, const QString &name, const QString &value);
  // WriteString of each line in turn (names distinct), with one lookup of the
  // section for all.
  void WriteStrings(const QString &section, std::initializer_list<std::pair<QString, QString>> lines);
  // Removes the section (the last of that name); nothing happens if there is none.
  void EraseSection(const QString &section);

  // True when the loaded file was not clean text (a piece not UTF-8, broken
  // UTF-16, or data after a NUL): its bytes are kept beside it before it is
  // first replaced.
  bool LoadedDamaged() const { return !damagedOriginal_.isNull(); }
  // Why the last Reload took the file for no library file at all (not a
  // regular file, or text that goes on after a NUL byte, where the rules would
  // read only up to it and a save lose the rest); empty when it did not. A
  // refused file is never replaced.
  QString Refused() const { return refused_; }

  // The section that lookups by s's name reach: the last of that name.
  const TListSection &Effective(const TListSection &s) const;
  // Every section in store order, for work split over several cores.
  const std::vector<const TListSection *> &SectionList() const { return order_; }
  // Sections in store order; read-only.
  const std::list<TListSection> &Sections() const { return sections_; }

private:
  TListSection *FindMutable(const QString &section) const;
  // Takes the file for none: what a save says (shortWhy), and what the user is told.
  void Refuse(const QString &shortWhy, const QString &what);
  TListSection &AppendSection(const QString &name);
  // Gives a section appended at the end its place in the index and its seq.
  void Link(TListSection &s);

  QString fileName_;
  std::list<TListSection> sections_;
  std::vector<const TListSection *> order_; // the same in an array: walked without chasing links
  TSectionIndex index_;
  QByteArray damagedOriginal_;
  QString refused_;
  QString refusal_; // why a save would not replace the refused file, in short
  quint64 nextSeq_ = 0;
  // The texts the lines' names point to: one table for each thread that read
  // the file, one for the names written since.
  std::vector<std::unique_ptr<std::deque<QString>>> names_;
  std::deque<QString> writtenNames_, writtenValues_;
  const QString *Intern(const QString &name);
  const QString *Keep(const QString &value) { return &writtenValues_.emplace_back(value); }
};
