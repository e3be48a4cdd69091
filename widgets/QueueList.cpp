#include "widgets/QueueList.h"

#include <QDropEvent>
#include <algorithm>

TQueueList::TQueueList(QWidget *parent) : QTreeWidget(parent) {
  setDragDropMode(QAbstractItemView::InternalMove);
  setDragDropOverwriteMode(false);
  setDropIndicatorShown(true);
  // Nothing nests in a queue: rows are dropped between rows only.
  invisibleRootItem()->setFlags(invisibleRootItem()->flags() | Qt::ItemIsDropEnabled);
}

int TQueueList::DropRow(const QPoint &pos) const {
  const QTreeWidgetItem *item = itemAt(pos);
  if (!item)
    return topLevelItemCount();
  const int row = indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item));
  return pos.y() > visualItemRect(item).center().y() ? row + 1 : row;
}

QList<int> TQueueList::SelectedRows() const {
  QList<int> rows;
  for (QTreeWidgetItem *item : selectedItems())
    rows << indexOfTopLevelItem(item);
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TQueueList::dropEvent(QDropEvent *e) {
  if (e->source() != this) {
    e->ignore(); // files from outside are the window's
    return;
  }
  if (OnMove)
    OnMove(SelectedRows(), DropRow(e->position().toPoint()));
  // Not a move as the view knows it: a move would have the view remove the
  // dragged rows from where they were, after the handler has placed them.
  e->setDropAction(Qt::CopyAction);
  e->accept();
}
