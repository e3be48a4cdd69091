#include "app/Main.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <utility>

#include "audio/Sndtools.h"
#include "library/Playlist.h"
#include "platform/base/FileExists.h"
#include "platform/base/NativePath.h"
#include "platform/desktop/InstanceGuard.h"
#include "platform/ui/ColorText.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/WindowSystem.h"
#include "settings/Regdata.h"
#include "skins/Skinsdata.h"
#include "widgets/LevelMeter.h"

TfrmMain *frmMain = nullptr;

namespace {
const QColor kKey = ColorFromBgr(TfrmMain::KeyColor);
} // namespace

TfrmMain::TfrmMain(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName("frmMain");
  setWindowTitle("Korvane");
  setAcceptDrops(true);
  RegisterFonts();

  BuildControls();
  BuildMenus();
  InitTree(); // wires the tree's commands, so after the menus exist
  InitQueue();

  Reg->LoadFormPlacement(this);
  InitView();
  RestoreSession();
  QStringList args = NativeArguments(); // kept whole where a name is no UTF-8
  if (!args.isEmpty())
    args.removeFirst();
  QueueCommandLine(args, QCoreApplication::applicationFilePath());
  TrackVolume->setAttribute(Qt::WA_OpaquePaintEvent);
  // Only a finished window: when a step above throws, no destructor clears the
  // global, and the error handler would call through it.
  frmMain = this;
}

TfrmMain::~TfrmMain() {
  if (Tools)
    Tools->NextSong = nullptr; // it asks this window's queue
  if (frmMain == this)
    frmMain = nullptr;
}

void TfrmMain::BuildControls() {
  setFixedWidth(FixedWidth);
  resize(FixedWidth, DesignHeight);
  QPalette pal = palette();
  // Where the window system cannot shape a window, the cut-outs are see-through
  // by their alpha instead of the key; the shape still limits where clicks land.
  const bool translucent = CompositorPlacesWindows();
  setAttribute(Qt::WA_TranslucentBackground, translucent);
  pal.setColor(QPalette::Window, translucent ? QColor(Qt::transparent) : kKey);
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  setFont(FormFont());

  // Bottom card first, so the top card's widgets stack above it.
  PBoxBottom = new TPaintBox(this);
  PBoxBinner = new TPaintBox(this);
  PBoxBottom->OnPaint = [this](TPaintBox *b) { PBoxBottomPaint(b); };
  PBoxBinner->OnPaint = [this](TPaintBox *b) { PBoxBinnerPaint(b); };

  PTopBg = new TPanel(this);
  PBoxTop = new TPaintBox(PTopBg);
  PBoxTInner = new TPaintBox(PTopBg);
  PBoxTop->OnPaint = [this](TPaintBox *b) { PBoxBottomPaint(b); };
  PBoxTInner->OnPaint = [this](TPaintBox *b) { PBoxBinnerPaint(b); };

  PToolBar = Place(new TPanel(PTopBg), 10, 10, 740, 100);
  PToolBar->SetColor(StringToColor(SkinColor));

  ImgButFiles = Place(new TImage(PToolBar, true), 0, 0, 40, 20);
  ImgButUtils = Place(new TImage(PToolBar, true), 40, 0, 60, 20);
  ImgButHelp = Place(new TImage(PToolBar, true), 100, 0, 40, 20);
  ImgButMin = Place(new TImage(PToolBar, false), 700, 0, 20, 20);
  ImgButExit = Place(new TImage(PToolBar, false), 720, 0, 20, 20);
  ImgButMin->setToolTip("Minimize");
  ImgButExit->setToolTip("Close");

  TrackVolume = Place(new QSlider(Qt::Vertical, PToolBar), 8, 24, 12, 76);
  TrackVolume->setRange(0, 100);
  // Position 0 at the top, as the classic vertical track bar has it: the
  // position is 100 - volume, so the top end is full volume.
  TrackVolume->setInvertedAppearance(true);
  TrackVolume->setInvertedControls(true);
  TrackVolume->setFocusPolicy(Qt::NoFocus);
  TrackVolume->setToolTip("Volume");

  PLed = Place(new TPanel(PToolBar), 32, 24, 401, 20);
  PLed->SetColor(Qt::black);
  const QColor lime = ColorFromBgr(0x00FF00);
  auto ledLabel = [&](int x, int w, int height, Qt::Alignment align) {
    auto *l = Place(new QLabel(PLed), x, 2, w, 16);
    l->setFont(ClassicFont("Terminal", height));
    l->setAlignment(align);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, lime);
    l->setPalette(p);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
  };
  LabPosition = ledLabel(3, 40, -12, Qt::AlignLeft | Qt::AlignVCenter);
  LabLength = ledLabel(359, 40, -12, Qt::AlignRight | Qt::AlignVCenter);
  LabFile = ledLabel(45, 312, -8, Qt::AlignCenter);

  TrackPlay = Place(new QSlider(Qt::Horizontal, PToolBar), 28, 44, 410, 14);
  TrackPlay->setMinimum(0);
  TrackPlay->setMaximum(0);
  TrackPlay->setFocusPolicy(Qt::NoFocus);

  // The transport buttons, side by side, each overlapping the next by a pixel.
  const std::pair<TImage **, const char *> transport[] = {{&ImgButReverse, "Reverse"},
                                                          {&ImgButPlay, "Play"},
                                                          {&ImgButPause, "Pause"},
                                                          {&ImgButStop, "Stop"},
                                                          {&ImgButForward, "Fast Forward"}};
  for (int i = 0; i < 5; ++i) {
    TImage *button = Place(new TImage(PToolBar, false), 32 + 80 * i, 58, 81, 20);
    button->setToolTip(transport[i].second);
    *transport[i].first = button;
  }

  auto meter = [&](int x, TLevelMeter *&bar) {
    QWidget *holder = Place(new QWidget(PToolBar), x, 82, 200, 14);
    // The bar is one pixel larger on every side so its border is clipped away.
    bar = Place(new TLevelMeter(holder), -1, -1, 202, 16);
    bar->setRange(0, 32768);
    DressMeter(bar);
    return holder;
  };
  PbLeft = meter(32, PBarLeft);
  PbRight = meter(234, PBarRight);

  PBoxQue = Place(new TPaintBox(PToolBar), 440, 0, 250, 100);
  PBoxQue->OnPaint = [this](TPaintBox *b) { PBoxQuePaint(b); };
  QueList = Place(new TQueueList(PToolBar), 443, 5, 240, 90);
  QueList->setColumnCount(2);
  QueList->setHeaderHidden(true);
  QueList->setRootIsDecorated(false);
  QueList->setColumnWidth(0, 220);
  QueList->setColumnHidden(1, true);
  QueList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QueList->setSelectionBehavior(QAbstractItemView::SelectRows);
  QueList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QueList->setFrameShape(QFrame::NoFrame);
  QueList->setFont(ClassicFont("Tahoma", -11));

  Tree = Place(new QTreeWidget(this), 20, 140, 720, 400);
  Tree->setHeaderHidden(true);
  Tree->setFrameShape(QFrame::NoFrame);

  // Drag areas: the toolbar background and the two inner frames.
  for (TMouseArea *area : std::initializer_list<TMouseArea *>{PToolBar, PBoxTInner, PBoxBinner}) {
    area->OnMouseMove = [this](QWidget *c, QMouseEvent *e) { PToolBarMouseMove(c, e); };
    area->OnMousePress = [this](QWidget *c, QMouseEvent *e) { PToolBarMousePress(c, e); };
    area->OnMouseUp = [this](QWidget *c, QMouseEvent *e) { PToolBarMouseUp(c, e); };
  }

  PlayTimer = new QTimer(this);
  PlayTimer->setInterval(1000);
  VisTimer = new QTimer(this);
  VisTimer->setInterval(20);

  LayoutAnchored();
  InitPlayer();
}

void TfrmMain::InitView() {
  ListMgr->Tree = Tree;
  ListMgr->OpenList(ListMgr->ListFile);
  TrackVolume->setValue(100 - Tools->GetVolume());
}

void TfrmMain::LayoutAnchored() {
  const int w = width(), h = height();
  PTopBg->setGeometry(0, 0, w, 120);
  PBoxTop->setGeometry(0, 0, w, 120);
  PBoxTInner->setGeometry(0, 0, w, 120);
  // Anchored on all sides: keep the design margins.
  PToolBar->setGeometry(10, 10, w - 20, 100);
  ImgButMin->move(PToolBar->width() - 40, 0);
  ImgButExit->move(PToolBar->width() - 20, 0);
  PBoxBottom->setGeometry(0, 120, w, qMax(0, h - 120));
  PBoxBinner->setGeometry(0, 120, w, qMax(0, h - 120));
  Tree->setGeometry(20, 140, qMax(0, w - (DesignWidth - 720)), qMax(0, h - (DesignHeight - 400)));
}

void TfrmMain::resizeEvent(QResizeEvent *) {
  LayoutAnchored();
  if (isVisible())
    UpdateShape();
}

// Rounded rectangles the classic way: right and bottom exclusive, corner
// width/height are the ellipse's diameters.
static void RoundRect(QPainter &p, int l, int t, int r, int b, int cw, int ch) {
  p.drawRoundedRect(QRect(l, t, r - l - 1, b - t - 1), cw / 2.0, ch / 2.0, Qt::AbsoluteSize);
}

void TfrmMain::PBoxBottomPaint(TPaintBox *box) {
  QPainter p(box);
  p.setPen(QPen(StringToColor(TrimColor), 1));
  p.setBrush(StringToColor(SkinColor));
  RoundRect(p, 0, 0, box->width(), box->height(), 10, 10);
}

void TfrmMain::PBoxBinnerPaint(TPaintBox *box) {
  QPainter p(box);
  p.setPen(QPen(StringToColor("clSilver"), 1));
  p.setBrush(StringToColor(SkinColor));
  RoundRect(p, 1, 1, box->width() - 1, box->height() - 1, 10, 10);
}

void TfrmMain::PBoxQuePaint(TPaintBox *box) {
  QPainter p(box);
  p.setPen(QPen(StringToColor(TrimColor), 1));
  p.setBrush(StringToColor(SkinColor));
  RoundRect(p, 0, 0, box->width(), box->height(), 7, 7);
}

void TfrmMain::UpdateShape() {
  // Pixels of the key colour are cut out of the window, so they show the
  // desktop and pass clicks through, with or without a compositor.
  QImage img = grab().toImage();
  if (testAttribute(Qt::WA_TranslucentBackground)) {
    // The cut-outs are clear here: key them, so one rule makes the shape.
    QImage keyed(img.size(), QImage::Format_RGB32);
    keyed.fill(kKey);
    QPainter(&keyed).drawImage(0, 0, img);
    img = keyed;
  }
  QBitmap mask = QBitmap::fromImage(img.createMaskFromColor(kKey.rgb(), Qt::MaskInColor));
  if (mask.isNull())
    clearMask();
  else
    setMask(mask);
}

void TfrmMain::PToolBarMousePress(QWidget *area, QMouseEvent *e) {
  // A press that a control let through (a meter, a slider's groove) stays that
  // control's: only the bare area starts a drag.
  dragPressed_ = e->button() == Qt::LeftButton && !area->childAt(e->position().toPoint());
  dragStartPos_ = e->globalPosition().toPoint();
  dragOrigin_ = pos();
  // The window manager moves the window from the press itself: a Wayland
  // compositor takes the move only with the press's own input event.
  if (dragPressed_ && windowHandle() && windowHandle()->startSystemMove())
    dragPressed_ = false; // the window manager has the mouse now and eats the release
}

void TfrmMain::PToolBarMouseMove(QWidget *, QMouseEvent *e) {
  // No window manager: follow the mouse ourselves.
  if (dragPressed_ && (e->buttons() & Qt::LeftButton))
    move(dragOrigin_ + (e->globalPosition().toPoint() - dragStartPos_));
}

void TfrmMain::PToolBarMouseUp(QWidget *, QMouseEvent *) { dragPressed_ = false; }

namespace {
// The local files and folders a drag carries.
QStringList DroppedPaths(const QMimeData *data) {
  QStringList paths;
  if (data)
    for (const QUrl &url : data->urls())
      if (url.isLocalFile())
        paths << url.toLocalFile();
  return paths;
}
} // namespace

void TfrmMain::dragEnterEvent(QDragEnterEvent *e) {
  if (!DroppedPaths(e->mimeData()).isEmpty())
    e->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent *e) {
  const QStringList paths = DroppedPaths(e->mimeData());
  if (paths.isEmpty())
    return;
  e->acceptProposedAction();
  // After the drop has ended: the drag's source waits for it, and the import
  // runs a window of its own.
  QTimer::singleShot(0, this, [this, paths] { OpenDropped(paths); });
}

void TfrmMain::OpenDropped(const QStringList &paths) {
  QStringList songs;
  for (const QString &path : paths)
    if (IsPlaylist(path))
      QueuePlaylist(path);
    else
      songs << path;
  if (!songs.isEmpty())
    ListMgr->ImportPaths(songs);
}

void TfrmMain::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  FormShow();
  ShownChanged();
}

void TfrmMain::FormShow() {
  if (!FirstShow)
    return;
  Skins->LoadSkin(Skins->SkinNumber); // also reshapes the window for the skin's colours
  update();
  FirstShow = false;
}

void TfrmMain::closeEvent(QCloseEvent *e) {
  if (!terminating_)
    FormCloseQuery();
  e->accept();
}

void TfrmMain::FormCloseQuery() {
  Skins->SaveSkin();
  Reg->SaveFormPlacement(this);
  SaveSession();
}

void TfrmMain::AppException(const std::exception &e) {
  terminating_ = true;
  Prompts().MessageBox(this,
                       "There was an error in the application, Korvane will now close.\r\n"
                       "Error Message: " +
                           QString::fromUtf8(e.what()),
                       "Application Error", TPrompts::IconError, TPrompts::ButOk);
  // exit() ends every running loop, also a modal one, without closing windows.
  QCoreApplication::exit(0);
}

void TfrmMain::BringToFront() {
  if (isMinimized())
    showNormal();
  raise();
  activateWindow();
}
