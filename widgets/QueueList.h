#pragma once
// The play queue's list: a flat list of rows, two columns (the caption and
// the hidden path), whose rows the user reorders by dragging them. The list
// itself moves nothing: it tells the handler which rows the drop asks to
// move and where, so the queue keeps its cursor and its order in one place.
#include <QList>
#include <QTreeWidget>
#include <functional>

class TQueueList : public QTreeWidget {
  Q_OBJECT
public:
  explicit TQueueList(QWidget *parent);
  // The selected rows of a drag within the list, in ascending order, to
  // stand before row `before` (the row count: after the last).
  std::function<void(const QList<int> &rows, int before)> OnMove;
  // The row a drop at `pos` (viewport coordinates) puts entries before: the
  // row under it when in its upper half, else the one after it.
  int DropRow(const QPoint &pos) const;
  QList<int> SelectedRows() const;

protected:
  void dropEvent(QDropEvent *e) override;
};
