#pragma once
// The add-songs dialog: one artist, one album and up to sixteen song files
// with their names, written one record per filled row when OK is accepted.
#include <QDialog>
#include <map>
#include <vector>

#include "platform/tags/SongTags.h"

class QComboBox;
class QPushButton;
class QTableWidget;
class QToolButton;
class TPathEdit;

class TfrmAddToList : public QDialog {
  Q_OBJECT
public:
  static constexpr int RowCount = 16;
  explicit TfrmAddToList(QWidget *parent = nullptr);

  QComboBox *ComboArtists, *ComboAlbums;
  QTableWidget *ListEditor; // column 0 "Song Name" (keys), column 1 "File" (values)
  QPushButton *Button1, *Button2;

  void SetArtistList(const QString &names);
  void SetAlbumList(const QString &names);

  // The grid's data rows, 0 to RowCount - 1.
  QString SongName(int row) const;
  void SetSongName(int row, const QString &name);
  QString FileText(int row) const;
  void SetFileText(int row, const QString &path);
  TPathEdit *FileEdit(int row) const { return fileEdits_[size_t(row)]; }
  QToolButton *EllipsisButton(int row) const { return buttons_[size_t(row)]; }

  void ComboArtistsChange();
  void ListEditorEditButtonClick(int row);
  // False when the cell must not be selected (every "Song Name" cell).
  bool ListEditorSelectCell(int column, int row);
  void Button1Click();
  void Button2Click();
  void AddListedSongs();

private:
  bool eventFilter(QObject *watched, QEvent *e) override;
  // The current cell, always a "File" cell, is the one with a frame.
  void MarkCurrentCell();
  std::map<QString, SongTags::TTags> picked_; // the tags of each file picked
  std::vector<TPathEdit *> fileEdits_;
  std::vector<QToolButton *> buttons_;
  bool selecting_ = false;
};
