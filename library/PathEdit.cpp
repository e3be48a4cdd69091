#include "library/PathEdit.h"

#include <QPainter>
#include <QStyleOptionFrame>

namespace {
// The line edit's own inner margin on each side of the text, inside the area
// it clips its text to (QLineEdit keeps it private).
constexpr int kTextMargin = 2;
} // namespace

QRect TPathEdit::ClipArea() const {
  QStyleOptionFrame opt;
  initStyleOption(&opt);
  return style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
}

QString TPathEdit::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideLeft, ClipArea().width() - 2 * kTextMargin);
}

void TPathEdit::paintEvent(QPaintEvent *e) {
  QLineEdit::paintEvent(e);
  const QString shown = ShownText();
  if (cursorPosition() != text().size() || shown == text())
    return;
  // With the cursor at the end the line edit has scrolled the end to the
  // right edge; whatever it shows left of the part that fits after the
  // ellipsis is covered by the ellipsis.
  const QRect clip = ClipArea();
  const int tailLeft = clip.right() + 1 - kTextMargin - fontMetrics().horizontalAdvance(shown.mid(1));
  const QRect cover(clip.left(), clip.top(), tailLeft - clip.left(), clip.height());
  QPainter p(this);
  p.fillRect(cover, palette().brush(QPalette::Base));
  p.setPen(palette().color(QPalette::Text));
  p.drawText(cover.adjusted(kTextMargin, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, shown.left(1));
}

void TPathEdit::focusOutEvent(QFocusEvent *e) {
  QLineEdit::focusOutEvent(e);
  end(false);
}
