// The library file: its reading rules, its written form and its safety.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringEncoder>
#include <QThread>
#include <functional>
#include <random>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LibraryFixtures.h"
#include "TestHelpers.h"
#include "library/ListStore.h"

namespace {

// A literal's bytes, NULs included.
template <size_t N> QByteArray Bytes(const char (&s)[N]) { return QByteArray(s, N - 1); }

// Text in UTF-16 with its byte-order mark, as some editors save it.
QByteArray Utf16(QStringConverter::Encoding e, const QString &text) {
  QStringEncoder enc(e, QStringConverter::Flag::WriteBom);
  return enc.encode(text);
}

// Two libraries, large enough that a save takes a while.
QByteArray BigLibrary(char tag) {
  TListStore s;
  for (int i = 0; i < 5000; ++i) {
    const QString key = QString("/music/%1/song %2.mp3").arg(QChar(tag)).arg(i);
    s.WriteString(key, "Artist", QString("Artist %1").arg(i % 97));
    s.WriteString(key, "Album", "Album");
    s.WriteString(key, "Title", QString("Title %1 %2").arg(QChar(tag)).arg(i));
  }
  return s.ToBytes();
}

TEST(LibraryStore, ReadingRules) {
  struct Case {
    const char *name;
    QByteArray file;
    QByteArray written; // the store as it writes itself back
    bool kept = false;  // the original is kept beside its first rewrite
  } cases[] = {
      {"CR LF, lone CR and lone LF all end lines",
       "[/a.mp3]\r\nArtist=A\rAlbum=B\nTitle=C\r\n",
       "[/a.mp3]\r\nArtist=A\r\nAlbum=B\r\nTitle=C\r\n\r\n"},
      {"a NUL ends the text", Bytes("[/a.mp3]\r\nTitle=C\r\n\0[/b.mp3]\r\nTitle=D\r\n"),
       "[/a.mp3]\r\nTitle=C\r\n\r\n", true},
      {"a tail of zeros is no damage", Bytes("[/a.mp3]\r\nTitle=C\r\n\0\0\0\0"),
       "[/a.mp3]\r\nTitle=C\r\n\r\n"},
      {"lines, names and values are trimmed of spaces and control characters",
       "  \t[ /a.mp3 ]\x01 \r\n\t Artist \t=  Copper Lanterns \x1f\r\n",
       "[/a.mp3]\r\nArtist=Copper Lanterns\r\n\r\n"},
      {"empty lines and comments are skipped",
       "[/a.mp3]\r\n\r\n;Title=old\r\n   ; note\r\nTitle=new\r\n\r\n\r\n",
       "[/a.mp3]\r\nTitle=new\r\n\r\n"},
      {"brackets inside a name survive", "[/m/[Live] x [2].mp3]\r\nTitle=[x]\r\n",
       "[/m/[Live] x [2].mp3]\r\nTitle=[x]\r\n\r\n"},
      {"lines before the first header are ignored", "Title=orphan\r\nloose\r\n[/a.mp3]\r\nTitle=T\r\n",
       "[/a.mp3]\r\nTitle=T\r\n\r\n"},
      {"split at the first '='; a line without one is kept as it is",
       "[/a.mp3]\r\nTitle=a = b=c\r\njust text\r\n=v\r\n",
       "[/a.mp3]\r\nTitle=a = b=c\r\njust text\r\n=v\r\n\r\n"},
      {"an unclosed header is a line without '='", "[/a.mp3]\r\n[/b.mp3\r\n",
       "[/a.mp3]\r\n[/b.mp3\r\n\r\n"},
      {"a repeated section stays a section of its own", "[/a.mp3]\r\nTitle=1\r\n[/A.MP3]\r\nTitle=2\r\n",
       "[/a.mp3]\r\nTitle=1\r\n\r\n[/A.MP3]\r\nTitle=2\r\n\r\n"},
      {"a byte-order mark is not part of the first line", "\xEF\xBB\xBF[/a.mp3]\r\nTitle=T\r\n",
       "[/a.mp3]\r\nTitle=T\r\n\r\n"},
      {"a byte-order mark further on stays in its line, which is no header",
       "[/a.mp3]\r\n\xEF\xBB\xBF[/b.mp3]\r\nTitle=T\r\n",
       "[/a.mp3]\r\n\xEF\xBB\xBF[/b.mp3]\r\nTitle=T\r\n\r\n"},
      {"UTF-8 text", "[/m/caf\xC3\xA9.mp3]\nTitle=\xE2\x99\xAA\n",
       "[/m/caf\xC3\xA9.mp3]\r\nTitle=\xE2\x99\xAA\r\n\r\n"},
      {"an 8-bit file reads as Latin-1", "[/m/caf\xE9.mp3]\nTitle=x\n",
       "[/m/caf\xC3\xA9.mp3]\r\nTitle=x\r\n\r\n", true},
      {"one stray byte makes only its own piece Latin-1",
       "[/m/caf\xC3\xA9.mp3]\nTitle=\xFF \xE2\x99\xAA\nAlbum=\xC3\xA9t\xE9\n",
       "[/m/caf\xC3\xA9.mp3]\r\nTitle=\xC3\xBF \xC3\xA2\xC2\x99\xC2\xAA\r\nAlbum=\xC3\x83\xC2\xA9t\xC3\xA9\r\n\r\n",
       true},
      {"UTF-16, little-endian", Utf16(QStringConverter::Utf16LE, "[/m/caf\u00e9.mp3]\r\nTitle=\u266a\r\n"),
       "[/m/caf\xC3\xA9.mp3]\r\nTitle=\xE2\x99\xAA\r\n\r\n"},
      {"UTF-16, big-endian, up to its NUL",
       Utf16(QStringConverter::Utf16BE, QString("[/a.mp3]\nTitle=\u00e9\n") + QChar(0) + "[/b.mp3]"),
       "[/a.mp3]\r\nTitle=\xC3\xA9\r\n\r\n", true},
      {"UTF-16 with a lone surrogate",
       Utf16(QStringConverter::Utf16LE, "[/a.mp3]\nTitle=T") + Bytes("\x00\xD8\n\0"),
       "[/a.mp3]\r\nTitle=T\xEF\xBF\xBD\r\n\r\n", true},
      {"UTF-16 with an odd last byte", Utf16(QStringConverter::Utf16LE, "[/a.mp3]\nTitle=T\n") + "x",
       "[/a.mp3]\r\nTitle=T\r\n\xEF\xBF\xBD\r\n\r\n", true},
      {"an empty header names the empty section", "[]\r\nTitle=T\r\n", "[]\r\nTitle=T\r\n\r\n"},
      {"nothing but blanks", " \r\n\t\r\n", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TListStore s;
    s.LoadFromBytes(c.file);
    EXPECT_EQ(s.ToBytes(), c.written);
    EXPECT_EQ(s.LoadedDamaged(), c.kept);
  }
}

TEST(LibraryStore, ALargeFileReadsAsItsLinesSay) {
  // Large enough to be read in parts, more parts than cores; the parts must
  // join as one reading. Every record is written in some other layout than
  // the written form.
  std::mt19937 rng(7);
  const char *ends[] = {"\r\n", "\n", "\r"};
  QByteArray file = "before any header\r\n[unclosed\r\n", written;
  for (int i = 0; i < 80000; ++i) {
    auto end = [&] { return ends[rng() % 3]; };
    const QByteArray path = "/m/" + QByteArray::number(i % 79000) + ".mp3"; // some paths twice
    const QByteArray artist = "a" + QByteArray::number(rng() % 5000);
    const QByteArray title = (i % 1000 == 0) ? "caf\xC3\xA9" : "t" + QByteArray::number(i);
    file += QByteArray(rng() % 3, ' ') + "[" + path + "]" + QByteArray(rng() % 2, '\t') + end();
    if (rng() % 4 == 0)
      file += QByteArray("; a note") + end() + end();
    file += "Title = " + title + end() + "[no header" + end() + "Album=[x]" + end() + "Artist=" + artist + end();
    written += "[" + path + "]\r\nTitle=" + title + "\r\n[no header\r\nAlbum=[x]\r\nArtist=" + artist + "\r\n\r\n";
  }
  TListStore s;
  s.LoadFromBytes(file);
  EXPECT_FALSE(s.LoadedDamaged());
  EXPECT_EQ(s.SectionCount(), 80000);
  EXPECT_TRUE(s.ToBytes() == written);
  // The same from the disk, where a file this large is read in pieces, also
  // where a piece holds what makes the file be read whole.
  QByteArray utf16;
  const QString asText = QString::fromUtf8(file);
  utf16 = QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(asText.utf16()), asText.size() * 2);
  const struct {
    const char *name;
    QByteArray file;
  } disks[] = {
      {"as written", file},
      {"after a byte-order mark", "\xEF\xBB\xBF" + file},
      {"a Latin-1 byte halfway", QByteArray(file).replace("t40001", "t\xE9")},
      {"UTF-16", utf16},
  };
  for (const auto &d : disks) {
    SCOPED_TRACE(d.name);
    TTempProgramDir t;
    t.WriteFile("deflist.dat", d.file);
    TListStore fromDisk, fromBytes;
    fromDisk.SetFileName(t.Path("deflist.dat"));
    fromDisk.Reload();
    fromBytes.LoadFromBytes(d.file);
    EXPECT_TRUE(fromDisk.ToBytes() == fromBytes.ToBytes());
    EXPECT_EQ(fromDisk.LoadedDamaged(), fromBytes.LoadedDamaged());
    EXPECT_EQ(fromDisk.SectionCount(), fromBytes.SectionCount());
  }
  EXPECT_EQ(s.ReadString("/m/5.mp3", "Title"), "t79005") << "the later of a repeated path";
  s.EraseSection("/m/5.mp3");
  EXPECT_EQ(s.ReadString("/m/5.mp3", "Title"), "t5") << "then the earlier";

  file.replace("t20001", "t\xE9");
  s.LoadFromBytes(file);
  EXPECT_TRUE(s.LoadedDamaged());
  EXPECT_EQ(s.ReadString("/m/20001.mp3", "title"), "t\u00e9");
  EXPECT_EQ(s.ReadString("/m/0.mp3", "title"), "caf\u00e9") << "other pieces stay UTF-8";
}

TEST(LibraryStore, PathsStayFoundThroughManyWritesAndRemovals) {
  // Against a plain model: the written form after each round of random
  // writes and removals over paths that often repeat.
  std::mt19937 rng(11);
  TListStore s;
  std::vector<std::pair<QString, QString>> model; // sections in order: path, title
  for (int round = 0; round < 40; ++round) {
    for (int op = 0; op < 200; ++op) {
      const QString path = QString("/m/%1").arg(rng() % 150);
      if (rng() % 3 == 0) {
        s.EraseSection(path);
        for (auto it = model.rbegin(); it != model.rend(); ++it)
          if (it->first == path) {
            model.erase(std::next(it).base());
            break;
          }
      } else {
        const QString title = QString::number(rng());
        s.WriteString(path, "Title", title);
        auto it = std::find_if(model.rbegin(), model.rend(), [&](const auto &e) { return e.first == path; });
        if (it != model.rend())
          it->second = title;
        else
          model.emplace_back(path, title);
      }
    }
    QByteArray expected;
    for (const auto &[path, title] : model)
      expected += Song(path, "", "", title).replace("Artist=\r\nAlbum=\r\n", "");
    ASSERT_EQ(s.ToBytes(), expected) << "round " << round;
  }
}

TEST(LibraryStore, PathsCompareExactlyLineNamesIgnoreCaseAndTheLastOfANameIsReached) {
  TListStore s;
  s.LoadFromBytes("[/a.mp3]\r\nTitle=first\r\nextra=1\r\ntitle=second\r\n"
                  "[/b.mp3]\r\nTitle=B\r\n"
                  "[/A.mp3]\r\nTitle=another file\r\n"
                  "[/a.mp3]\r\nTitle=later\r\n");
  EXPECT_EQ(s.ReadString("/a.mp3", "TITLE"), "later");
  EXPECT_EQ(s.ReadString("/A.mp3", "title"), "another file");
  EXPECT_EQ(s.ReadString("/A.MP3", "Title", "none"), "none") << "paths differing in case are two files";
  EXPECT_EQ(s.ReadString("/b.mp3", "Album", "none"), "none");
  EXPECT_EQ(s.ReadString("/missing", "Title"), "");
  EXPECT_EQ(s.SectionNames(), (QStringList{"/a.mp3", "/b.mp3", "/A.mp3", "/a.mp3"}));

  s.WriteString("/a.mp3", "Artist", "X"); // reaches the later section, appended there
  s.EraseSection("/a.mp3");               // removes the later section
  s.EraseSection("/B.mp3");               // no such path: nothing happens
  EXPECT_EQ(s.ReadString("/a.mp3", "title"), "second");
  s.WriteString("/a.mp3", "TITLE", "third"); // the last of two lines, in place
  s.WriteString("/c.mp3", "Title", "C");     // a new section at the end
  s.WriteString("/C.mp3", "Title", "C2");    // and another one
  EXPECT_EQ(s.ToBytes(), "[/a.mp3]\r\nTitle=first\r\nextra=1\r\nTITLE=third\r\n\r\n"
                         "[/b.mp3]\r\nTitle=B\r\n\r\n"
                         "[/A.mp3]\r\nTitle=another file\r\n\r\n"
                         "[/c.mp3]\r\nTitle=C\r\n\r\n"
                         "[/C.mp3]\r\nTitle=C2\r\n\r\n");
  s.EraseSection("/a.mp3");
  s.EraseSection("/a.mp3"); // none left: nothing happens
  EXPECT_EQ(s.SectionCount(), 4);

  // A name that only starts or ends like another is a name of its own; case
  // is folded as Unicode folds it (the long s is an s).
  TListStore d;
  d.LoadFromBytes(QString("[/d.mp3]\r\nTitl=short\r\nTitles=long\r\nArti\u017Ft=folded\r\n").toUtf8());
  EXPECT_EQ(d.ReadString("/d.mp3", "Title", "none"), "none");
  EXPECT_EQ(d.ReadString("/d.mp3", "Tit", "none"), "none");
  EXPECT_EQ(d.ReadString("/d.mp3", "ARTIST"), "folded");
}

TEST(LibraryStore, MissingAndNonRegularFiles) {
  TTempProgramDir t;
  TListStore s;
  s.SetFileName(t.Path("deflist.dat"));
  s.WriteString("/x", "Title", "kept until reload");
  EXPECT_NO_THROW(s.Reload());
  EXPECT_EQ(s.SectionCount(), 0);
  EXPECT_EQ(s.Refused(), "") << "a missing file is an empty library";

  // Something that is not a file must neither hang the start (a named pipe
  // has no writer) nor be replaced by the next save.
  struct Case {
    const char *name;
    std::function<void(const QString &)> make;
    std::function<bool(const QFileInfo &)> still;
  } cases[] = {
      {"a folder", [](const QString &p) { QDir().mkpath(p); }, [](const QFileInfo &i) { return i.isDir(); }},
      {"a named pipe", [](const QString &p) { ASSERT_EQ(mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
       [](const QFileInfo &i) { return i.exists() && !i.isFile() && !i.isDir(); }},
      {"a link to a folder",
       [&t](const QString &p) {
         QDir().mkpath(t.Path("elsewhere"));
         QFile::link(t.Path("elsewhere"), p);
       },
       [](const QFileInfo &i) { return i.isSymLink() && i.isDir(); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = t.Path(QString("%1/deflist.dat").arg(c.name));
    QDir().mkpath(QFileInfo(path).path());
    c.make(path);
    s.SetFileName(path);
    s.WriteString("/x", "Title", "T");
    EXPECT_NO_THROW(s.Reload());
    EXPECT_EQ(s.SectionCount(), 0);
    EXPECT_TRUE(s.Refused().contains(path)) << s.Refused().toStdString();
    s.WriteString("/x", "Title", "T");
    EXPECT_THROW(s.Save(), std::runtime_error);
    EXPECT_TRUE(c.still(QFileInfo(path)));
  }

  t.WriteFile("deflist.dat", "[/a]\r\nTitle=A\r\n");
  s.SetFileName(t.Path("deflist.dat"));
  s.Reload();
  EXPECT_EQ(s.Refused(), "") << "a later regular file is read again";
  EXPECT_EQ(s.ReadString("/a", "Title"), "A");
}

TEST(LibraryStore, AnUnreadableOriginalIsKeptBesideItsRewrite) {
  TTempProgramDir t;
  const QByteArray original = "[/m/caf\xE9.mp3]\r\nTitle=x\r\n";
  t.WriteFile("deflist.dat", original);
  t.WriteFile("deflist.dat.bak", "an older copy");
  TListStore s;
  s.SetFileName(t.Path("deflist.dat"));
  s.Reload();
  EXPECT_TRUE(s.LoadedDamaged());
  s.WriteString("/n.mp3", "Title", "n");
  s.Save();
  EXPECT_EQ(t.ReadFile("deflist.dat.bak"), "an older copy");
  EXPECT_EQ(t.ReadFile("deflist.dat.bak2"), original);
  EXPECT_EQ(t.ReadFile("deflist.dat"),
            "[/m/caf\xC3\xA9.mp3]\r\nTitle=x\r\n\r\n[/n.mp3]\r\nTitle=n\r\n\r\n");
  s.Save(); // once is enough
  EXPECT_FALSE(QFile::exists(t.Path("deflist.dat.bak3")));
}

// The rules end the text at a NUL: where more text follows, on the disk,
// reading that far would lose the rest at the next save. The file is refused,
// said so, and never replaced; a tail of zeros is read as before.
TEST(LibraryStore, AFileWithTextAfterANulIsRefusedAndNeverReplaced) {
  QByteArray songs;
  for (int i = 0; i < 1001; ++i)
    songs += Song(QString("/m/%1.mp3").arg(i), "A", "B", "T");
  struct Case {
    const char *what;
    QByteArray file;
    bool refused;
  } cases[] = {
      {"a NUL in a path, songs after it", "[/m/a" + QByteArray(1, '\0') + "b.mp3]\r\nTitle=x\r\n\r\n" + songs, true},
      {"a NUL halfway in a file read in pieces", songs + QByteArray(1, '\0') + songs + songs + songs, true},
      {"a tail of zeros", songs + QByteArray(64, '\0'), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TTempProgramDir t;
    t.WriteFile("deflist.dat", c.file);
    TListStore s;
    s.SetFileName(t.Path("deflist.dat"));
    s.Reload();
    EXPECT_EQ(!s.Refused().isEmpty(), c.refused) << s.Refused().toStdString();
    EXPECT_EQ(s.SectionCount(), c.refused ? 0 : 1001);
    if (!c.refused)
      continue;
    EXPECT_TRUE(s.Refused().contains("holds a NUL byte at byte")) << s.Refused().toStdString();
    s.WriteString("/new.mp3", "Title", "n");
    EXPECT_THROW(s.Save(), std::runtime_error);
    EXPECT_TRUE(t.ReadFile("deflist.dat") == c.file) << "left as it is";
  }
}

TEST(LibraryStore, AFailedSaveLeavesThePreviousFileWhole) {
  TTempProgramDir t;
  const QByteArray before = "[/a.mp3]\r\nTitle=A\r\n\r\n";
  t.WriteFile("deflist.dat", before);
  TListStore s;
  s.SetFileName(t.Path("deflist.dat"));
  s.Reload();
  s.WriteString("/b.mp3", "Title", QString(4000, 'b'));

  {
    TFileSizeLimit fullDisk(1024);
    EXPECT_THROW(s.Save(), std::runtime_error);
  }

  EXPECT_EQ(t.ReadFile("deflist.dat"), before);
  EXPECT_EQ(s.ReadString("/b.mp3", "Title").size(), 4000) << "the change stays in memory";
  EXPECT_EQ(QDir(t.Path("")).entryList(QDir::Files), QStringList{"deflist.dat"})
      << "no temporary file is left behind";

  s.SetFileName(t.Path("no such folder/deflist.dat"));
  EXPECT_THROW(s.Save(), std::runtime_error);
}

TEST(LibraryStore, AnEarlySaveWritesWhatWasThereThenWhatWasAppended) {
  TTempProgramDir t;
  const QByteArray before = "[/a.mp3]\r\nTitle=A\r\n\r\n[/b.mp3]\r\nArtist=B\r\n\r\n";
  const QByteArray withC = before + "[/c.mp3]\r\nArtist=C\r\nTitle=c\r\n\r\n";
  t.WriteFile("deflist.dat", before);
  TListStore s;
  s.SetFileName(t.Path("deflist.dat"));
  s.Reload();
  const auto onlyTheFile = [&] { return QDir(t.Path("")).entryList(QDir::Files) == QStringList{"deflist.dat"}; };
  {
    TListStore::TEarlySave save(s);
    s.WriteStrings("/c.mp3", {{"Artist", "C"}, {"Title", "c"}});
    save.Finish();
  }
  EXPECT_EQ(t.ReadFile("deflist.dat"), withC);

  const auto inode = [&] {
    struct stat st {};
    return ::stat(QFile::encodeName(t.Path("deflist.dat")).constData(), &st) == 0 ? st.st_ino : 0;
  };
  const ino_t kept = inode();
  {
    TListStore::TEarlySave dropped(s);
    s.WriteString("/d.mp3", "Title", "d");
  }
  EXPECT_EQ(inode(), kept) << "dropped unfinished, the file is not replaced";
  EXPECT_TRUE(onlyTheFile());

  {
    TListStore::TEarlySave save(s);
    save.Stop(); // a section written already changes: saved as a whole
    s.WriteString("/a.mp3", "Title", "A2");
    save.Finish();
  }
  EXPECT_EQ(t.ReadFile("deflist.dat"), s.ToBytes());
  EXPECT_TRUE(s.ToBytes().startsWith("[/a.mp3]\r\nTitle=A2\r\n"));

  const QByteArray saved = t.ReadFile("deflist.dat");
  {
    TListStore::TEarlySave save(s);
    s.WriteString("/e.mp3", "Title", QString(4000, 'e'));
    TFileSizeLimit fullDisk(1024);
    EXPECT_THROW(save.Finish(), std::runtime_error);
  }
  EXPECT_EQ(t.ReadFile("deflist.dat"), saved);
  EXPECT_TRUE(onlyTheFile()) << "no temporary file is left behind";
}

// A save killed at any moment, from its first step to the file's rename,
// leaves the library as it was before or as it was saved, never in between.
TEST(LibraryStore, KillingASaveNeverLeavesADamagedFile) {
  TTempProgramDir t;
  const QString file = t.Path("deflist.dat");
  TListStore a, b;
  a.LoadFromBytes(BigLibrary('a'));
  b.LoadFromBytes(BigLibrary('b'));
  a.SetFileName(file);
  b.SetFileName(file);
  const QByteArray aBytes = a.ToBytes(), bBytes = b.ToBytes();
  a.Save();
  // How long one save takes here: the kills fall anywhere in up to two of them.
  QElapsedTimer clock;
  clock.start();
  b.Save();
  a.Save();
  const qint64 saveUs = qMax<qint64>(1000, clock.nsecsElapsed() / 2000);

  int old = 0, saved = 0;
  for (int round = 0; round < 200; ++round) {
    const bool aIsThere = t.ReadFile("deflist.dat") == aBytes;
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves the other library, then the two in turn, each announced as it begins.
      ::close(started[0]);
      for (bool other = true;; other = !other) {
        if (::write(started[1], "s", 1) != 1)
          _exit(1);
        (other == aIsThere ? b : a).Save();
      }
    }
    ::close(started[1]);
    char c;
    ASSERT_EQ(::read(started[0], &c, 1), 1) << "the first save began";
    ::close(started[0]);
    QThread::usleep(QRandomGenerator::global()->bounded(2 * saveUs));
    ::kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);

    const QByteArray now = t.ReadFile("deflist.dat");
    ASSERT_TRUE(now == aBytes || now == bBytes) << "round " << round << ": " << now.size() << " bytes";
    ++((now == aBytes) == aIsThere ? old : saved);
    // What a killed save leaves is its temporary file, never the library.
    for (const QString &f : QDir(t.Path("")).entryList(QDir::Files))
      if (f != "deflist.dat")
        QFile::remove(t.Path(f));
  }
  EXPECT_GT(old, 0) << "some kills came before the rename";
  EXPECT_GT(saved, 0) << "some after it";
}

} // namespace
