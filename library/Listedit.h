#pragma once
// The edit dialog: new artist, album and title for one record. It writes
// nothing itself; the library manager saves after an accepted OK.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmEdit : public QDialog {
  Q_OBJECT
public:
  explicit TfrmEdit(QWidget *parent = nullptr);

  QLabel *LabelFile;
  QComboBox *ComboArtists, *ComboAlbums;
  QLineEdit *EditSong;
  QPushButton *Button1, *Button2;

  bool Cancelled = true; // false only once OK has been accepted
  QString Artist, Album, Title; // the accepted texts
  QString FileName;

  void SetArtistList(const QString &names);
  void SetAlbumList(const QString &names);
  // Sets FileName and shows it, shortened to fit the label.
  void SetFileName(const QString &fileName);

  void ComboArtistsChange();
  void Button1Click();
  void Button2Click();
};
