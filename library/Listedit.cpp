#include "library/Listedit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>

#include "library/NameCombo.h"
#include "library/Playlist.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/PathShorten.h"
#include "platform/ui/Prompts.h"
#include "widgets/Controls.h"

TfrmEdit::TfrmEdit(QWidget *parent) : QDialog(parent) {
  setWindowTitle("Edit Song Title");
  setFixedSize(393, 193);
  setFont(FormFont());

  LabelFile = new QLabel(this);
  LabelFile->setGeometry(8, 8, 377, 18);
  LabelFile->setAlignment(Qt::AlignCenter);
  QFont bold = LabelFile->font();
  bold.setBold(true);
  LabelFile->setFont(bold);

  const TNameBoxes names = NewNameBoxes(this, {8, 54, 185, 24}, {200, 54, 185, 24});
  ComboArtists = names.artists;
  ComboAlbums = names.albums;
  (new QLabel("Song Title:", this))->setGeometry(8, 88, 377, 16);
  EditSong = new QLineEdit(this);
  EditSong->setGeometry(8, 106, 377, 24);
  connect(ComboArtists, &QComboBox::editTextChanged, this, &TfrmEdit::ComboArtistsChange);

  std::tie(Button1, Button2) = OkCancelButtons(this, 224, 156);
  connect(Button1, &QPushButton::clicked, this, &TfrmEdit::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TfrmEdit::Button2Click);

  EditSong->setFocus();
}

void TfrmEdit::SetArtistList(const QString &names) { SetComboList(ComboArtists, names); }
void TfrmEdit::SetAlbumList(const QString &names) { SetComboList(ComboAlbums, names); }

void TfrmEdit::SetFileName(const QString &fileName) {
  FileName = fileName;
  LabelFile->setText(
      MinimizeName(fileName, QFontMetrics(LabelFile->font()), LabelFile->width() - 10));
  LabelFile->setToolTip(fileName);
}

void TfrmEdit::ComboArtistsChange() {
  SetAlbumList(ListMgr->GetAlbums(ComboArtists->currentText()));
}

void TfrmEdit::Button1Click() {
  if (ComboArtists->currentText().isEmpty() || ComboAlbums->currentText().isEmpty() ||
      EditSong->text().isEmpty()) {
    Prompts().MessageBox(this, "You need to include Artist, Album and song title!",
                         "Insufficient Data", TPrompts::IconInformation, TPrompts::ButOk);
    return;
  }
  Artist = ComboArtists->currentText();
  Album = ComboAlbums->currentText();
  Title = EditSong->text();
  Cancelled = false;
  reject(); // the outcome travels in Cancelled
}

void TfrmEdit::Button2Click() { reject(); }
