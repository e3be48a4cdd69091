#pragma once
// Where the program keeps the files it writes. A program folder the user may
// write to holds them itself, as a portable install does: the library, the
// skin file, the rip folder, the AccurateRip cache. A shared install (a
// package under /usr) is read-only for its users, so each of them gets the
// same layout under $XDG_DATA_HOME/korvane/ instead, while the help and the
// skins' pictures are still read from the install.
#include <QString>
#include <functional>

// $XDG_DATA_HOME when it names an absolute folder, else ~/.local/share; no trailing "/".
QString DataHome();

struct TProgramFolders {
  QString Program; // the install: help/, the skins' pictures; ends in "/"
  QString Data;    // the files the program writes; ends in "/"; Program when portable
  bool PerUser() const { return Data != Program; }
};

// The running executable's folder, ending in "/"; usable before any
// application object exists.
QString ProgramFolder();

// Whether the user may create and replace files in a folder. The one seam
// that decides between the two layouts; tests install their own answer
// (root may write anywhere, so a test cannot make a folder read-only for it).
using TFolderWritable = std::function<bool(const QString &folder)>;
// Installs check in place of the user's real rights; an empty one restores them.
void SetFolderWritable(TFolderWritable check);

// The folders for the program folder program (ending in "/"). Decides only;
// nothing is made on disk.
TProgramFolders ProgramFoldersFor(const QString &program);

// Makes a per-user data folder ready: creates it, and copies in each file the
// user keeps (the library, the skin file) that it has not got and the program
// folder has: on a first start the shipped skin file, and a library left in
// the program folder by a portable install that became shared. Nothing there
// is ever overwritten, and the program folder keeps its files. False, with a
// sentence for the user in why, when the folder or a copy cannot be made.
bool FillDataFolder(const TProgramFolders &folders, QString *why);
