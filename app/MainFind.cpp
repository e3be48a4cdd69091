// Finding in the library tree: the box, the list of matches that stands in
// the tree's place while the box holds text, and their commands, which act
// on the tree's node of the row chosen.
#include "app/Main.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "library/TreeFind.h"
#include "platform/ui/ColorText.h"

namespace {

constexpr int kIndent = 35, kBoxHeight = 22;

// The rows as the tree draws its own: artists bold in the skin's font
// colours, albums and titles black (white when selected), indented by level.
class TFindDelegate : public QStyledItemDelegate {
public:
  TFindDelegate(TfrmMain *main, QObject *parent) : QStyledItemDelegate(parent), main_(main) {}
  void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
    const int level = index.data(Qt::UserRole).toInt();
    const bool selected = opt.state & QStyle::State_Selected;
    QColor text = level == 0 ? StringToColor(selected ? main_->SelectFontColor : main_->FontColor)
                             : (selected ? QColor(Qt::white) : QColor(Qt::black));
    p->fillRect(opt.rect, StringToColor(selected ? main_->SelBgColor : main_->SkinColor));
    p->save();
    QFont f = opt.font;
    f.setPointSize(10);
    f.setBold(level == 0);
    p->setFont(f);
    p->setPen(text);
    p->drawText(opt.rect.adjusted(level * kIndent + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                index.data(Qt::DisplayRole).toString());
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &) const override {
    QFont f = opt.font;
    f.setPointSize(10);
    return QSize(100, QFontMetrics(f).height() + 4);
  }

private:
  TfrmMain *main_;
};

// Keys of the tree, the box and the list: typing in the tree opens the box
// with what was typed; Esc in the box or the list closes it; Down moves from
// the box into the list; Enter on a row does what it does in the tree.
class TFindKeys : public QObject {
public:
  explicit TFindKeys(TfrmMain *main) : QObject(main), main_(main) {}
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (e->type() != QEvent::KeyPress)
      return false;
    const auto *k = static_cast<QKeyEvent *>(e);
    if (watched == main_->Tree) {
      const QString t = k->text();
      if (t.isEmpty() || !t[0].isPrint() || t[0].isSpace() || k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
      main_->OpenFind(t);
      return true;
    }
    if (k->key() == Qt::Key_Escape) {
      main_->CloseFind();
      return true;
    }
    if (watched == main_->EditFind && k->key() == Qt::Key_Down && !main_->FindList->isHidden()) {
      main_->FindList->setFocus();
      if (!main_->FindList->currentIndex().isValid())
        main_->FindList->setCurrentIndex(main_->FindList->model()->index(0, 0));
      return true;
    }
    if (watched == main_->FindList && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
      main_->TreeDblClick();
      return true;
    }
    return false;
  }

private:
  TfrmMain *main_;
};

} // namespace

void TfrmMain::InitFind() {
  find_ = std::make_shared<TTreeFind>();
  EditFind = new QLineEdit(Tree->parentWidget());
  EditFind->setPlaceholderText("Find artists, albums and titles");
  EditFind->setClearButtonEnabled(true);
  EditFind->hide();
  FindList = new QListView(Tree->parentWidget());
  FindList->setFrameShape(QFrame::NoFrame);
  SetUpFindList(FindList);
  FindList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FindList->setSelectionMode(QAbstractItemView::SingleSelection);
  FindList->setFont(Tree->font());
  FindList->setItemDelegate(new TFindDelegate(this, FindList));
  findModel_ = new TTreeFindModel(FindList);
  FindList->setModel(findModel_);
  FindList->hide();

  auto *keys = new TFindKeys(this);
  for (QObject *o : std::initializer_list<QObject *>{Tree, EditFind, FindList})
    o->installEventFilter(keys);
  auto *find = new QAction(this);
  find->setShortcut(QKeySequence::Find);
  addAction(find);
  connect(find, &QAction::triggered, this, [this] { OpenFind(); });
  connect(EditFind, &QLineEdit::textChanged, this, &TfrmMain::EditFindChange);
  connect(FindList->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmMain::FindRowChosen);
  connect(FindList, &QListView::doubleClicked, this, [this] { TreeDblClick(); });
  FindList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FindList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &pos) { PopTree->popup(FindList->viewport()->mapToGlobal(pos)); });

  // Any change to the tree makes the index stale; nodes about to go must not
  // be shown a moment longer.
  QAbstractItemModel *m = Tree->model();
  connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, &treeWatch_, [this] { FindTreeChanged(true); });
  connect(m, &QAbstractItemModel::modelAboutToBeReset, &treeWatch_, [this] { FindTreeChanged(true); });
  connect(m, &QAbstractItemModel::rowsInserted, &treeWatch_, [this] { FindTreeChanged(false); });
  connect(m, &QAbstractItemModel::dataChanged, &treeWatch_, [this] { FindTreeChanged(false); });
}

void TfrmMain::PlaceFind() {
  const QRect r = Tree->geometry();
  EditFind->setGeometry(r.left(), r.bottom() - kBoxHeight + 1, r.width(), kBoxHeight);
  FindList->setGeometry(r.left(), r.top(), r.width(), r.height() - kBoxHeight);
  EditFind->raise();
}

void TfrmMain::OpenFind(const QString &text) {
  PlaceFind();
  EditFind->show();
  EditFind->setFocus();
  if (!text.isEmpty())
    EditFind->setText(EditFind->text() + text);
}

void TfrmMain::CloseFind() {
  const bool hadFocus = EditFind->hasFocus() || FindList->hasFocus();
  EditFind->hide();
  EditFind->clear(); // hides the list too
  if (hadFocus)
    Tree->setFocus();
}

void TfrmMain::EditFindChange() {
  if (EditFind->text().trimmed().isEmpty()) {
    // The whole tree again, as it was.
    findModel_->Show(nullptr);
    FindList->hide();
    return;
  }
  if (findStale_) {
    find_->Index(Tree);
    findStale_ = false;
  }
  findModel_->Show(&find_->Filter(EditFind->text()));
  PlaceFind();
  FindList->show();
  EditFind->raise();
}

void TfrmMain::FindTreeChanged(bool removing) {
  findStale_ = true;
  if (removing && findModel_->rowCount() > 0)
    findModel_->Show(nullptr);
  if (FindList->isHidden() || findRefreshPosted_)
    return;
  // Once the change is done: a rebuild brings the tree's nodes in many runs.
  findRefreshPosted_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        findRefreshPosted_ = false;
        if (!FindList->isHidden())
          EditFindChange();
      },
      Qt::QueuedConnection);
}

void TfrmMain::FindRowChosen() {
  // The tree's commands act on its selected node; it is selected without
  // scrolling to it, which would open its parents in the tree.
  QTreeWidgetItem *node = findModel_->Node(FindList->currentIndex());
  if (!node)
    return;
  Tree->clearSelection();
  node->setSelected(true);
}
