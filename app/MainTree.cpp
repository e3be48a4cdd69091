// The library tree of the main window: its row drawing, context menu, double
// click and commands. Its content comes from the library manager's FillTree.
#include "app/Main.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

#include "audio/Sndtools.h"
#include "library/Playlist.h"
#include "platform/base/FileExists.h"
#include "platform/ui/ColorText.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Prompts.h"

namespace {

constexpr int kIndent = 35;
// The selected album or title is highlighted from level x indent + indent +
// the play pictures' width + a gap, right of the node's text start.
constexpr int kPictureWidth = 16, kPictureGap = 8;

int LevelOf(const QModelIndex &index) {
  int level = 0;
  for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
    ++level;
  return level;
}

int LevelOf(const QTreeWidgetItem *node) {
  int level = 0;
  for (const QTreeWidgetItem *p = node->parent(); p; p = p->parent())
    ++level;
  return level;
}

// Draws every row itself; the style must not add its own selection colour to
// the expand-button area.
class TTreeStyle : public QProxyStyle {
public:
  int styleHint(StyleHint hint, const QStyleOption *opt, const QWidget *w,
                QStyleHintReturn *ret) const override {
    if (hint == SH_ItemView_ShowDecorationSelected)
      return 0;
    return QProxyStyle::styleHint(hint, opt, w, ret);
  }
};

class TTreeDelegate : public QStyledItemDelegate {
public:
  TTreeDelegate(TfrmMain *main, QTreeWidget *tree) : QStyledItemDelegate(tree), main_(main), tree_(tree) {}

  static QFont RowFont(const QFont &base, bool artist) {
    QFont f = base;
    f.setPointSize(10);
    f.setBold(artist);
    return f;
  }

  void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
    const int level = LevelOf(index);
    const bool selected = opt.state & QStyle::State_Selected;
    const int indent = tree_->indentation();
    // The cell starts right of the expand-button column of its level; the row
    // starts at the view's left edge.
    const int rowLeft = opt.rect.left() - indent * (level + (tree_->rootIsDecorated() ? 1 : 0));
    QRect row(rowLeft, opt.rect.top(), opt.rect.right() - rowLeft + 1, opt.rect.height());
    const QColor skin = StringToColor(main_->SkinColor);
    const QColor selBg = StringToColor(main_->SelBgColor);

    QColor textColor, fill;
    if (level == 0) {
      textColor = StringToColor(selected ? main_->SelectFontColor : main_->FontColor);
      fill = selected ? selBg : skin;
      p->fillRect(row, fill);
    } else if (!selected) {
      textColor = Qt::black;
      fill = skin;
      p->fillRect(row, fill);
    } else {
      textColor = Qt::white;
      fill = selBg;
      row.setLeft(rowLeft + level * indent + indent + kPictureWidth + kPictureGap);
      p->fillRect(row, fill);
    }

    p->save();
    const QFont font = RowFont(opt.font, level == 0);
    p->setFont(font);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFontMetrics fm(font);
    // The text carries the fill colour as its own background.
    QRect box(opt.rect.left() + 1, opt.rect.top(), fm.horizontalAdvance(text) + 4, opt.rect.height());
    box = box.intersected(opt.rect);
    p->fillRect(box, fill);
    p->setPen(textColor);
    p->drawText(box.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    p->restore();

    // The view draws the expand buttons before the row; where the fill
    // covered one, draw it again on top.
    const QRect button(rowLeft + level * indent, opt.rect.top(), indent, opt.rect.height());
    if (row.left() <= button.left() && index.model()->hasChildren(index)) {
      QStyleOption bo;
      bo.initFrom(tree_);
      bo.rect = button;
      bo.state = QStyle::State_Item | QStyle::State_Children | QStyle::State_Enabled;
      if (tree_->isExpanded(index))
        bo.state |= QStyle::State_Open;
      if (index.siblingAtRow(index.row() + 1).isValid())
        bo.state |= QStyle::State_Sibling;
      tree_->style()->drawPrimitive(QStyle::PE_IndicatorBranch, &bo, p, tree_);
    }
  }

  QSize sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
    const QFontMetrics fm(RowFont(opt.font, !index.parent().isValid()));
    return QSize(fm.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 8, fm.height() + 4);
  }

private:
  TfrmMain *main_;
  QTreeWidget *tree_;
};

// Enter on a title does what a double click does.
class TEnterQueues : public QObject {
public:
  TEnterQueues(TfrmMain *main, QTreeWidget *tree) : QObject(tree), main_(main) {}
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() != QEvent::KeyPress)
      return false;
    const auto *k = static_cast<QKeyEvent *>(e);
    if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || k->modifiers() & ~Qt::KeypadModifier)
      return false;
    main_->TreeDblClick();
    return true;
  }

private:
  TfrmMain *main_;
};

// The titles below node (an album, or an artist's albums), in the tree's order.
QList<aSongFile> TitlesBelow(const QTreeWidgetItem *node) {
  QList<aSongFile> songs;
  if (const auto song = SongOf(node))
    return {*song};
  for (int i = 0; i < node->childCount(); ++i)
    songs << TitlesBelow(node->child(i));
  return songs;
}

// Asks before a delete of many songs; true when the user agrees.
bool ConfirmDelete(QWidget *owner, const QTreeWidgetItem *node, const char *what) {
  const qsizetype n = TitlesBelow(node).size();
  const QString songs = n == 1 ? QStringLiteral("the one song") : QStringLiteral("the %1 songs").arg(n);
  return Prompts().MessageBox(owner,
                              QStringLiteral("Delete %1 of this %2 from the library? The files stay on disk.")
                                  .arg(songs, QLatin1String(what)),
                              QStringLiteral("Delete"), TPrompts::IconQuestion,
                              TPrompts::ButYesNo) == TPrompts::AnsYes;
}

// A right click opens the menu for the node already selected; it must not
// select the node under the mouse first.
class TRightClickKeepsSelection : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick ||
        e->type() == QEvent::MouseButtonRelease)
      return static_cast<QMouseEvent *>(e)->button() == Qt::RightButton;
    return false;
  }
};

} // namespace

void TfrmMain::InitTree() {
  Tree->setIndentation(kIndent);
  Tree->setSelectionMode(QAbstractItemView::SingleSelection);
  Tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Every row has the same height; the view then never measures 100,000 rows.
  Tree->setUniformRowHeights(true);
  Tree->setFont(ClassicFont("Verdana", -11));
  QPalette pal = Tree->palette();
  pal.setColor(QPalette::Text, QColor(0, 0, 128));
  Tree->setPalette(pal);
  auto *style = new TTreeStyle;
  style->setParent(Tree);
  Tree->setStyle(style);
  Tree->setItemDelegate(new TTreeDelegate(this, Tree));
  Tree->viewport()->installEventFilter(new TRightClickKeepsSelection(Tree));
  Tree->installEventFilter(new TEnterQueues(this, Tree));
  InitFind();

  ActionPlaySong->setText("Play");
  ActionQueSong->setText("Que Title");
  ActionAddSongArtist->setText("Add Song Title to this Artist");
  ActionAddSongAlbum->setText("Add Song Title to this Album");
  ActionEditItem->setText("Edit this Song Title");
  ActionDeleteSong->setText("Delete this Title");
  ActionDeleteAlbum->setText("Delete this entire Album");
  ActionDeleteArtist->setText("Delete this entire Artist");
  ActionQueAlbum = new QAction("Queue this Album", this);
  ActionQueArtist = new QAction("Queue this Artist", this);
  ActionScanLoudness = new QAction("Scan Loudness", this);
  ActionScanLoudness->setToolTip("Measures the songs and writes their ReplayGain tags");
  ActionRemoveMissing = new QAction("Remove Missing Songs", this);
  connect(ActionRemoveMissing, &QAction::triggered, this, [] { ListMgr->RemoveMissingSongs(); });
  PopUtilities->addSeparator();
  PopUtilities->addAction(ActionRemoveMissing);
  const std::pair<QAction *, void (TfrmMain::*)()> commands[] = {
      {ActionPlaySong, &TfrmMain::ActionPlaySongExecute},
      {ActionQueSong, &TfrmMain::ActionQueSongExecute},
      {ActionAddSongArtist, &TfrmMain::ActionAddSongArtistExecute},
      {ActionAddSongAlbum, &TfrmMain::ActionAddSongAlbumExecute},
      {ActionEditItem, &TfrmMain::ActionEditItemExecute},
      {ActionDeleteSong, &TfrmMain::ActionDeleteSongExecute},
      {ActionDeleteAlbum, &TfrmMain::ActionDeleteAlbumExecute},
      {ActionDeleteArtist, &TfrmMain::ActionDeleteArtistExecute},
      {ActionQueAlbum, &TfrmMain::ActionQueAlbumExecute},
      {ActionQueArtist, &TfrmMain::ActionQueArtistExecute},
      {ActionScanLoudness, &TfrmMain::ActionScanLoudnessExecute},
  };
  for (const auto &[action, handler] : commands)
    connect(action, &QAction::triggered, this, handler);
  connect(ActionAddSong, &QAction::triggered, this, [] { ListMgr->AddSongs(); });

  PopTree->clear();
  PopTree->setSeparatorsCollapsible(false); // both separators always show
  PopTree->addActions({ActionPlaySong, ActionQueSong, ActionQueAlbum, ActionQueArtist,
                       ActionScanLoudness});
  PopTree->addSeparator();
  PopTree->addActions({ActionAddSongArtist, ActionAddSongAlbum});
  PopTree->addSeparator();
  PopTree->addActions({ActionEditItem, ActionDeleteSong, ActionDeleteAlbum, ActionDeleteArtist});
  connect(PopTree, &QMenu::aboutToShow, this, &TfrmMain::PopTreePopup);

  Tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Tree, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &pos) { PopTree->popup(Tree->viewport()->mapToGlobal(pos)); });
  connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this] { TreeDblClick(); });
}

QTreeWidgetItem *TfrmMain::SelectedNode() const {
  const QList<QTreeWidgetItem *> sel = Tree->selectedItems();
  return sel.isEmpty() ? nullptr : sel.first();
}

void TfrmMain::TreeDblClick() {
  for (QTreeWidgetItemIterator it(Tree, QTreeWidgetItemIterator::Selected); *it; ++it)
    if (const auto song = SongOf(*it))
      AppendToQueue(song->Title, song->FileName);
}

void TfrmMain::PopTreePopup() {
  const QTreeWidgetItem *node = SelectedNode();
  if (!node)
    return; // the items keep the visibility of the last opening
  const int level = LevelOf(node);
  ActionPlaySong->setVisible(level == 2);
  ActionQueSong->setVisible(level == 2);
  ActionEditItem->setVisible(level == 2);
  ActionDeleteSong->setVisible(level == 2);
  ActionQueAlbum->setVisible(level == 1);
  ActionQueArtist->setVisible(level == 0);
  ActionScanLoudness->setVisible(level <= 1);
  ActionAddSongAlbum->setVisible(level == 1);
  ActionDeleteAlbum->setVisible(level == 1);
  ActionAddSongArtist->setVisible(level == 0);
  ActionDeleteArtist->setVisible(level == 0);
}

void TfrmMain::ActionPlaySongExecute() {
  const auto song = SongOf(SelectedNode());
  // A song whose file is gone (or is a folder) stays in the library; playing
  // it does nothing.
  if (song && FileExists(song->FileName))
    Tools->PlayFile(song->FileName, song->Title);
}

void TfrmMain::ActionQueSongExecute() {
  if (const auto song = SongOf(SelectedNode()))
    AppendToQueue(song->Title, song->FileName);
}

void TfrmMain::ActionEditItemExecute() {
  if (const auto song = SongOf(SelectedNode()))
    ListMgr->EditItem(song->FileName);
}

void TfrmMain::ActionDeleteSongExecute() {
  if (const auto song = SongOf(SelectedNode()))
    ListMgr->DeleteSong(song->FileName);
}

void TfrmMain::ActionDeleteAlbumExecute() {
  const QTreeWidgetItem *node = SelectedNode();
  if (node && LevelOf(node) == 1 && ConfirmDelete(this, node, "album"))
    ListMgr->DeleteAlbum(node->parent()->text(0), node->text(0));
}

void TfrmMain::ActionDeleteArtistExecute() {
  const QTreeWidgetItem *node = SelectedNode();
  if (node && LevelOf(node) == 0 && ConfirmDelete(this, node, "artist"))
    ListMgr->DeleteArtist(node->text(0));
}

void TfrmMain::ActionQueAlbumExecute() {
  const QTreeWidgetItem *node = SelectedNode();
  if (node && LevelOf(node) == 1)
    for (const aSongFile &song : TitlesBelow(node))
      AppendToQueue(song.Title, song.FileName);
}

void TfrmMain::ActionQueArtistExecute() {
  const QTreeWidgetItem *node = SelectedNode();
  if (node && LevelOf(node) == 0)
    for (const aSongFile &song : TitlesBelow(node))
      AppendToQueue(song.Title, song.FileName);
}

void TfrmMain::ActionScanLoudnessExecute() {
  const QTreeWidgetItem *node = SelectedNode();
  if (!node || LevelOf(node) > 1)
    return;
  // Each album measured as one: the album node, or each album of the artist.
  std::vector<QStringList> albums;
  auto add = [&](const QTreeWidgetItem *album) {
    QStringList files;
    for (const aSongFile &song : TitlesBelow(album))
      files << song.FileName;
    if (!files.isEmpty())
      albums.push_back(files);
  };
  if (LevelOf(node) == 1)
    add(node);
  else
    for (int i = 0; i < node->childCount(); ++i)
      add(node->child(i));
  Tools->ScanLoudness(albums);
}

void TfrmMain::ActionAddSongArtistExecute() {
  if (const QTreeWidgetItem *node = SelectedNode())
    ListMgr->AddSongsToArtist(node->text(0));
}

void TfrmMain::ActionAddSongAlbumExecute() {
  const QTreeWidgetItem *node = SelectedNode();
  if (node && LevelOf(node) == 1)
    ListMgr->AddSongsToAlbum(node->parent()->text(0), node->text(0));
}
