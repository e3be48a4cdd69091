#pragma once
// A one-line edit for a file path. A path too long for it shows its end after
// an ellipsis, since the file name is what tells the rows apart; the text
// itself is never changed.
#include <QLineEdit>

class TPathEdit : public QLineEdit {
  Q_OBJECT
public:
  using QLineEdit::QLineEdit;

  // What the edit shows with its cursor at the end, as after a pick, while
  // typed into at the end and whenever it has no focus: the whole path when
  // it fits, else an ellipsis and as much of the path's end as fits.
  QString ShownText() const;

protected:
  void paintEvent(QPaintEvent *e) override;
  // Leaving the edit brings the path's end back into view.
  void focusOutEvent(QFocusEvent *e) override;

private:
  QRect ClipArea() const; // where the line edit draws its text
};
