#pragma once
// The main window: a borderless, fixed-width window drawn as two rounded
// cards on the colour key. Its implementation is split by job:
//   Main.cpp        construction, painting, shape, dragging, life cycle
//   MainMenus.cpp   the menus, their commands and the dialogs they open
//   MainTree.cpp    the library tree and its commands
//   MainPlayer.cpp  transport and now-playing display
//   MainQueue.cpp   the play queue: its order, its cursor and its commands
#include <QAction>
#include <QMenu>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <QWidget>
#include <exception>

#include "audio/PlayerDisplay.h"
#include "settings/PlayerSettings.h"
#include "widgets/Controls.h"
#include "widgets/LevelMeter.h"
#include "widgets/QueueList.h"

class QLabel;
class QLineEdit;
class QListView;
class TTreeFind;
class TTreeFindModel;

class TfrmMain : public QWidget {
  Q_OBJECT
public:
  // The colour key: every pixel of this colour is neither drawn nor hit.
  static constexpr unsigned KeyColor = 0x00FF8000; // $00BBGGRR
  static constexpr int DesignWidth = 760;
  static constexpr int DesignHeight = 560;
  static constexpr int FixedWidth = 768;

  explicit TfrmMain(QWidget *parent = nullptr);
  ~TfrmMain() override;

  // --- controls (names as the rest of the program knows them) ---
  TPanel *PTopBg;
  TPaintBox *PBoxTop, *PBoxTInner;
  TPanel *PToolBar;
  TImage *ImgButFiles, *ImgButUtils, *ImgButHelp, *ImgButMin, *ImgButExit;
  QSlider *TrackVolume, *TrackPlay;
  TPanel *PLed;
  QLabel *LabPosition, *LabLength, *LabFile;
  TImage *ImgButReverse, *ImgButPlay, *ImgButPause, *ImgButStop, *ImgButForward;
  QWidget *PbLeft, *PbRight;
  TLevelMeter *PBarLeft, *PBarRight;
  TPaintBox *PBoxQue;
  TQueueList *QueList;
  TPaintBox *PBoxBottom, *PBoxBinner;
  QTreeWidget *Tree;
  QTimer *PlayTimer, *VisTimer;

  QMenu *PopFiles, *PopSkinColor, *PopUtilities, *PopHelp, *PopTree;
  QAction *ActionAddSong, *ActionImportFolder, *ActionPrefs, *ActionExit, *ActionMinimize;
  QAction *ActionSkinDef, *ActionSkinLtBlue, *ActionSkinGray, *ActionSkinGreen, *ActionSkinCoral;
  QAction *ActionCdRipper, *ActionMp3ToWav, *ActionWavToMp3Blade, *ActionAbout, *ActionHelp;
  QAction *ActionPlay, *ActionStop, *ActionPause, *ActionBack, *ActionForward;
  QAction *ActionPlaySong, *ActionQueSong, *ActionAddSongArtist, *ActionAddSongAlbum,
      *ActionEditItem, *ActionDeleteSong, *ActionDeleteAlbum, *ActionDeleteArtist;
  QAction *ActionQueAlbum = nullptr, *ActionQueArtist = nullptr; // the tree's, made by InitTree
  QAction *ActionScanLoudness = nullptr; // the tree's: an album's or artist's ReplayGain tags
  QAction *ActionRemoveMissing = nullptr;                         // Utilities, made by InitTree
  // The queue's popup (MainQueue.cpp).
  QMenu *PopQueue;
  QMenu *PopRepeat;
  QAction *ActionQueDelete, *ActionQueClear, *ActionQueRemovePlayed, *ActionQueSelectAll,
      *ActionQueShuffle, *ActionRepeatAll, *ActionRepeatOne, *ActionRepeatOff, *ActionQueOpen,
      *ActionQueSave;

  // --- colour texts written by the skin manager, read by the painting ---
  // Until a skin is applied, the default skin's.
  QString SkinColor = QStringLiteral("$00B48246");
  QString TrimColor = QStringLiteral("clBlack");
  QString FontColor = QStringLiteral("clBlack");
  QString SelectFontColor = QStringLiteral("clWhite");
  QString SelBgColor = QStringLiteral("clBlack");
  bool FirstShow = true;
  bool SeekOnChange = false;

  // --- life cycle ---
  void AppException(const std::exception &e);
  // Running-instance end of the hand-over; returns the message result (1 taken,
  // 0 not). The file is queued at once and played once the sender has its
  // answer: a file that does not play shows a box, whose event loop must not
  // run inside the sender's message. A playlist is read then too, its songs
  // queued and the first played (MainQueueFiles.cpp).
  int WMCopyData(quint32 tag, const QByteArray &data);
  // The same with the file played at once (the media controls' OpenUri,
  // whose calls show no box); false when path names no file.
  bool OpenHandedFile(const QString &path, bool playNow);
  // Each existing song and each playlist's songs, in order (MainQueueFiles.cpp).
  void QueueCommandLine(const QStringList &args, const QString &exePath);
  // Files and folders dropped on the window: playlists go into the queue, the
  // rest is imported into the library.
  void OpenDropped(const QStringList &paths);
  void BringToFront();
  // Rebuilds the window shape from the colour key (after a resize or a skin change).
  void UpdateShape();
  // True after the error handler ran: the close-time saves are skipped.
  bool Terminating() const { return terminating_; }

  // The controls the engine writes while it plays (MainPlayer.cpp).
  TPlayerDisplay PlayerDisplay();

  // --- play queue (MainQueue.cpp) ---
  // The queue's cursor is the list's current entry: the one started last, or
  // the one the user clicked; -1 when there is none and the next advance
  // starts the pass at its first entry.
  int QueueCursor() const;
  void SetQueueCursor(int row);
  // On, the queue starts the entry after the cursor whenever the player is
  // idle: at once when switched on or appended to, and when a song ends.
  bool QueueOn() const { return queueOn_; }
  void SetQueueOn(bool on);
  void AppendToQueue(const QString &caption, const QString &path);
  // Starts the entry after the cursor in this pass unless a song plays. An
  // entry that cannot be played is passed over, the display saying so for a
  // moment; past the pass's end it starts over (repeat all), stops (repeat
  // off) or, with repeat one, the cursor's entry plays again. Once round the
  // queue at most.
  void PlayNextInQueue();
  void QueListDblClick();
  // Plays the entry `step` places from the cursor in the queue's order,
  // wrapping round (from no cursor: the first forward, the last back), and
  // switches the queue on.
  void PlayQueueStep(int step);
  // The entry that follows the cursor in this pass, -1 at its end: the next
  // in the list, or with shuffle the next of this pass's random order.
  int FollowingEntry() const;
  // The commands. Removing entries stops nothing: a playing entry that goes
  // keeps playing, and the queue goes on with the entry that followed it.
  void RemoveQueueEntries(const QList<int> &rows);
  void ActionQueDeleteExecute();   // the selected entries
  void ActionQueClearExecute();    // all but the one playing
  void ActionQueRemovePlayedExecute(); // those started, but the one playing
  // The rows (ascending) moved to stand before row `before`; the cursor and
  // the selection move with them.
  void MoveQueueEntries(const QList<int> &rows, int before);
  const TPlayerSettings &PlayerSettings() const { return player_; }
  void SetShuffle(bool on);
  void SetRepeat(TRepeat repeat);
  // --- the queue's files (MainQueueFiles.cpp) ---
  // A playlist by its name's ending or its first bytes.
  static bool IsPlaylist(const QString &path);
  // An entry's caption for a file queued from outside: its library record's
  // title, else "Artist - Title" from its tags, else its file name.
  static QString CaptionOf(const QString &path);
  // Queues a song, or a playlist's songs; the row of the first queued, -1
  // when none was.
  int QueuePath(const QString &path);
  // The playlist's songs that exist, with a note naming those passed over
  // (missing, remote, playlists themselves); why says what kept the file
  // from being read.
  int QueuePlaylist(const QString &path, QString *why = nullptr);
  // The queue as an M3U8 playlist: each entry's length and "Artist - Title".
  bool SaveQueue(const QString &path, QString *why);
  // With the preference on, the queue, its cursor, the playing song's
  // position and the volume are kept at the close and come back at the next
  // start, the song paused where it was.
  void SaveSession();
  void RestoreSession();
  static QString KeptQueueFile(); // beside the settings file
  void ActionQueOpenExecute(); // "Open Playlist..."
  void ActionQueSaveExecute(); // "Save Queue As..."
  // "Skipped: <name>" and the like, on the song's line for a moment.
  void ShowNote(const QString &note);
  static constexpr int NoteMs = 2500;
  bool inQueueAdvance_ = false; // guards PlayNextInQueue against a nested call

  // --- transport (MainPlayer.cpp) ---
  // The window's keys: Space plays or pauses, Ctrl+Left and Ctrl+Right go to
  // the entry before and after, + and - change the volume by VolumeStep.
  static constexpr int VolumeStep = 5;
  void ActionPlayExecute();
  void ActionPauseExecute();
  void ActionStopExecute();
  void ActionBackExecute();
  void ActionForwardExecute();
  void TrackVolumeChange();
  void TrackPlayChange();
  void PlayTimerTimer();
  void VisTimerTimer();

signals:
  // Shuffle or repeat changed, by the popup or the media controls.
  void QueueModesChanged();

public:

  // --- library tree (MainTree.cpp) ---
  void InitTree();
  // The selected node, or nullptr; every tree command acts on it.
  QTreeWidgetItem *SelectedNode() const;
  void TreeDblClick();
  void PopTreePopup();
  void ActionPlaySongExecute();
  void ActionQueSongExecute();
  void ActionAddSongArtistExecute();
  void ActionAddSongAlbumExecute();
  void ActionEditItemExecute();
  void ActionDeleteSongExecute();
  void ActionDeleteAlbumExecute();
  void ActionDeleteArtistExecute();
  // The album's or the artist's titles, in the tree's order, to the queue.
  void ActionQueAlbumExecute();
  void ActionScanLoudnessExecute();
  void ActionQueArtistExecute();

  // --- find in the library (MainFind.cpp) ---
  // A one-line box over the bottom of the tree; while it holds text, a list
  // of the matching artists, albums and titles stands in the tree's place.
  QLineEdit *EditFind = nullptr;
  QListView *FindList = nullptr;
  void InitFind();
  // Opens the box (Ctrl+F, or typing in the tree) with text typed so far.
  void OpenFind(const QString &text = QString());
  // Esc: the box and the list go, the tree shows as it was.
  void CloseFind();
  void EditFindChange();

protected:
  void showEvent(QShowEvent *e) override;
  void hideEvent(QHideEvent *e) override;
  void changeEvent(QEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  // Files and folders dropped on the window are imported into the library.
  void dragEnterEvent(QDragEnterEvent *e) override;
  void dropEvent(QDropEvent *e) override;

private:
  void BuildControls();
  void BuildMenus();
  void InitPlayer(); // MainPlayer.cpp: wires the transport, timers and queue
  void InitKeys();
  // The queue's side of the engine's next song and of a join (MainPlayer.cpp).
  bool NextQueueEntry(QString *fileName, QString *caption);
  void QueueSongJoined();
  void PostQueueAdvance();
  void InitQueue();
  void AddQueueEntry(const QString &caption, const QString &path); // the queue left as it is
  void PopQueuePopup(const QPoint &pos);
  void QueueEntryStarted(const QString &fileName);
  void StartPass(); // a new pass: no cursor, and a new order when shuffled
  double OrderKey(int row) const;
  void ShuffleFrom(int first); // this pass's order anew, `first` (if any) leading
  void ShowQueueModes();
  void SaveQueueModes();
  std::shared_ptr<TTreeFind> find_; // shared: its deleter is made where the type is complete
  TTreeFindModel *findModel_ = nullptr;
  // The context of the tree model's connections to the find box. A member, so
  // it goes before the children do, also when the constructor throws and no
  // destructor of this window runs: the tree's last signals then reach no
  // handler of a window already torn down.
  QObject treeWatch_;
  bool findStale_ = true;       // the tree changed since the index was made
  bool findRefreshPosted_ = false;
  void PlaceFind();
  void FindTreeChanged(bool removing);
  void FindRowChosen();
  bool queueOn_ = false;
  bool advancePosted_ = false;
  TPlayerSettings player_;
  QTimer *noteTimer_ = nullptr;
  QString note_;      // the note shown last
  QString noteUnder_; // the song's line the note covers
  bool covered_ = false; // wholly under other windows
  QString playlistFolder_; // where a playlist was opened or saved last
  bool joining_ = false; // the queue's own move of the selection at a join
  // Shown, hidden, minimised or restored: the display's timers follow.
  void ShownChanged();
  void InitView();
  void LayoutAnchored();
  void FormShow();
  void FormCloseQuery();
  void PBoxBottomPaint(TPaintBox *box);
  void PBoxBinnerPaint(TPaintBox *box);
  void PBoxQuePaint(TPaintBox *box);
  void PToolBarMouseMove(QWidget *control, QMouseEvent *e);
  void PToolBarMousePress(QWidget *control, QMouseEvent *e);
  void PToolBarMouseUp(QWidget *control, QMouseEvent *e);
  void ShowMenuAt(QMenu *menu, int dx, int dy);
  void ActionMinimizeExecute();
  void ActionExitExecute();
  void ActionPrefsExecute();
  void ActionImportFolderExecute();
  void ActionMp3ToWavExecute();
  void ActionWavToMp3BladeExecute();
  void ActionCdRipperExecute();
  void ActionAboutExecute();
  void ActionHelpExecute();
  void RunDialog(QWidget *dialog);

  bool terminating_ = false;
  // The left button went down on a bare drag area and is held, and no window
  // manager took the move: the window follows the mouse itself.
  bool dragPressed_ = false;
  QPoint dragOrigin_;
  QPoint dragStartPos_;
};

extern TfrmMain *frmMain;
