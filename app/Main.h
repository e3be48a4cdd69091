#pragma once
// The main window: a borderless, fixed-width window drawn as two rounded
// cards on the colour key. Its implementation is split by job:
//   Main.cpp        construction, painting, shape, dragging, menus, life cycle
//   MainTree.cpp    the library tree and its commands
//   MainPlayer.cpp  transport, now-playing display and the play queue
#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <exception>

#include "audio/PlayerDisplay.h"
#include "widgets/Controls.h"

class QLabel;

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
  QProgressBar *PBarLeft, *PBarRight;
  TPaintBox *PBoxQue;
  QTreeWidget *QueList;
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
  QAction *ActionRemoveMissing = nullptr;                         // Utilities, made by InitTree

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
  // run inside the sender's message.
  int WMCopyData(quint32 tag, const QByteArray &data);
  // The same with the file played at once (the media controls' OpenUri,
  // whose calls show no box); false when path names no file.
  bool OpenHandedFile(const QString &path, bool playNow);
  void QueueCommandLine(const QStringList &args, const QString &exePath);
  void BringToFront();
  // Rebuilds the window shape from the colour key (after a resize or a skin change).
  void UpdateShape();
  // True after the error handler ran: the close-time saves are skipped.
  bool Terminating() const { return terminating_; }

  // The controls the engine writes while it plays (MainPlayer.cpp).
  TPlayerDisplay PlayerDisplay();

  // --- play queue (MainPlayer.cpp) ---
  // On, the queue starts the entry after the selected one whenever the player
  // is idle: at once when switched on or appended to, and when a song ends.
  bool QueueOn() const { return queueOn_; }
  void SetQueueOn(bool on);
  void AppendToQueue(const QString &caption, const QString &path);
  // Starts the entry after the selected one unless a song plays, passing over
  // entries whose file is missing; past the last entry it starts over at the
  // top, going round the queue at most once.
  void PlayNextInQueue();
  void QueListDblClick();
  // Plays the entry `step` places from the selected one, wrapping round the
  // queue (from none selected: the first forward, the last back), and
  // switches the queue on.
  void PlayQueueStep(int step);
  bool inQueueAdvance_ = false; // guards PlayNextInQueue against a nested call

  // --- transport (MainPlayer.cpp) ---
  void ActionPlayExecute();
  void ActionPauseExecute();
  void ActionStopExecute();
  void ActionBackExecute();
  void ActionForwardExecute();
  void TrackVolumeChange();
  void TrackPlayChange();
  void PlayTimerTimer();
  void VisTimerTimer();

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
  void ActionQueArtistExecute();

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
  // The queue's side of the engine's next song and of a join (MainPlayer.cpp).
  bool NextQueueEntry(QString *fileName, QString *caption);
  void QueueSongJoined();
  void PostQueueAdvance();
  bool queueOn_ = false;
  bool advancePosted_ = false;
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
