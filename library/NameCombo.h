#pragma once
// The artist and album boxes of the add and edit dialogs.
#include <QString>

#include <QRect>

class QComboBox;
class QWidget;

// An editable box that keeps what is typed as typed: no completion into
// another entry's letter case, nothing added to the list.
QComboBox *NewNameCombo(QWidget *parent);
// The artist box and the album box of a dialog, each under its caption, at
// the given places.
struct TNameBoxes {
  QComboBox *artists, *albums;
};
TNameBoxes NewNameBoxes(QWidget *parent, const QRect &artists, const QRect &albums);
// Replaces the list with the lines of names (CR LF ended); the typed text
// stays. Only for a box made by NewNameCombo.
void SetComboList(QComboBox *box, const QString &names);
// The file-name part of a path: the text after the last "/".
QString FileNamePart(const QString &path);
// Trimmed of spaces and control characters, as the dialogs test for emptiness.
QString TrimBlank(const QString &s);
