#include "library/NameCombo.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QListView>
#include <QSignalBlocker>
#include <QStringListModel>

QComboBox *NewNameCombo(QWidget *parent) {
  auto *box = new QComboBox(parent);
  // A plain list of texts: a collector's hundred thousand artists are one
  // list, not a hundred thousand items.
  box->setModel(new QStringListModel(box));
  // Neither the box's width nor its drop-down rows are measured name by name.
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  if (auto *rows = qobject_cast<QListView *>(box->view()))
    rows->setUniformItemSizes(true);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  // A case-insensitive completer would turn "glasshouse" into an existing
  // "GLASSHOUSE" on Enter.
  box->completer()->setCaseSensitivity(Qt::CaseSensitive);
  box->setMaxVisibleItems(16);
  return box;
}

TNameBoxes NewNameBoxes(QWidget *parent, const QRect &artists, const QRect &albums) {
  TNameBoxes boxes{NewNameCombo(parent), NewNameCombo(parent)};
  auto under = [parent](const char *caption, QComboBox *box, const QRect &at) {
    (new QLabel(caption, parent))->setGeometry(at.x(), at.y() - 18, at.width(), 16);
    box->setGeometry(at);
  };
  under("Artist/Category:", boxes.artists, artists);
  under("Album/Section:", boxes.albums, albums);
  return boxes;
}

void SetComboList(QComboBox *box, const QString &names) {
  const QString text = box->currentText();
  QSignalBlocker quiet(box);
  static_cast<QStringListModel *>(box->model())->setStringList(names.split("\r\n", Qt::SkipEmptyParts));
  box->setEditText(text);
}

QString FileNamePart(const QString &path) { return path.mid(path.lastIndexOf('/') + 1); }

QString TrimBlank(const QString &s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 0x20)
    ++b;
  while (e > b && s[e - 1].unicode() <= 0x20)
    --e;
  return s.mid(b, e - b);
}
