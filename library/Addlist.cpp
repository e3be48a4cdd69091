#include "library/Addlist.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <memory>
#include <QToolButton>
#include <tuple>

#include "library/NameCombo.h"
#include "library/PathEdit.h"
#include "library/Playlist.h"
#include "platform/base/NativePath.h"
#include "library/ImportJob.h"
#include "platform/codec/FileDecoder.h"
#include "platform/codec/FileKind.h"
#include "platform/tags/SongTags.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Prompts.h"
#include "widgets/Controls.h"

namespace {
const char *const kNameCaption = "Song Name?";
const char *const kNamePrompt = "Please enter a song name for your playlist.";
const int kRowHeight = 20;
} // namespace

TfrmAddToList::TfrmAddToList(QWidget *parent) : QDialog(parent) {
  setWindowTitle("Add Songs to Playlist");
  setFixedSize(489, 517);
  setFont(FormFont());

  auto *to = new QGroupBox("Add songs to", this);
  to->setGeometry(8, 8, 473, 80);
  const TNameBoxes names = NewNameBoxes(to, {16, 40, 217, 24}, {248, 40, 209, 24});
  ComboArtists = names.artists;
  ComboAlbums = names.albums;
  connect(ComboArtists, &QComboBox::editTextChanged, this, &TfrmAddToList::ComboArtistsChange);

  auto *songs = new QGroupBox("Songs to add", this);
  songs->setGeometry(8, 96, 473, 374);
  ListEditor = new QTableWidget(RowCount, 2, songs);
  ListEditor->setHorizontalHeaderLabels({"Song Name", "File"});
  ListEditor->verticalHeader()->hide();
  ListEditor->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ListEditor->horizontalHeader()->setFixedHeight(kRowHeight);
  ListEditor->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ListEditor->verticalHeader()->setDefaultSectionSize(kRowHeight);
  ListEditor->setColumnWidth(0, 171);
  ListEditor->setColumnWidth(1, 268);
  ListEditor->setFrameShape(QFrame::NoFrame);
  ListEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListEditor->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListEditor->setSelectionMode(QAbstractItemView::SingleSelection);
  ListEditor->setGeometry(8, 20, 171 + 268 + 2, kRowHeight * (RowCount + 1) + 2);

  for (int row = 0; row < RowCount; ++row) {
    // A name is never typed into its cell: it comes from the input box.
    auto *key = new QTableWidgetItem(" ");
    key->setFlags(Qt::ItemIsEnabled);
    ListEditor->setItem(row, 0, key);

    auto *cell = new QWidget;
    auto *lay = new QHBoxLayout(cell);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto *edit = new TPathEdit(cell);
    edit->setFrame(false);
    edit->installEventFilter(this);
    auto *dots = new QToolButton(cell);
    dots->setText("...");
    dots->setFixedWidth(kRowHeight);
    lay->addWidget(edit);
    lay->addWidget(dots);
    ListEditor->setCellWidget(row, 1, cell);
    fileEdits_.push_back(edit);
    buttons_.push_back(dots);
    connect(dots, &QToolButton::clicked, this, [this, row] { ListEditorEditButtonClick(row); });
  }
  // Focus arriving by the keyboard lands on the current cell, or on the first
  // name cell when there is none, which would ask for a name.
  ListEditor->setCurrentCell(0, 1);
  connect(ListEditor, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    if (row >= 0 && column >= 0)
      ListEditorSelectCell(column, row);
    MarkCurrentCell();
  });
  MarkCurrentCell();

  std::tie(Button1, Button2) = OkCancelButtons(this, 320, 482);
  connect(Button1, &QPushButton::clicked, this, &TfrmAddToList::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TfrmAddToList::Button2Click);

  ComboArtists->setFocus();
}

bool TfrmAddToList::eventFilter(QObject *watched, QEvent *e) {
  // A click into a file cell's edit goes past the grid: the cell becomes current here.
  if (e->type() == QEvent::FocusIn)
    for (int row = 0; row < RowCount; ++row)
      if (watched == fileEdits_[size_t(row)])
        ListEditor->setCurrentCell(row, 1);
  return QDialog::eventFilter(watched, e);
}

void TfrmAddToList::MarkCurrentCell() {
  for (int row = 0; row < RowCount; ++row)
    fileEdits_[size_t(row)]->setFrame(row == ListEditor->currentRow());
}

void TfrmAddToList::SetArtistList(const QString &names) { SetComboList(ComboArtists, names); }
void TfrmAddToList::SetAlbumList(const QString &names) { SetComboList(ComboAlbums, names); }

QString TfrmAddToList::SongName(int row) const { return ListEditor->item(row, 0)->text(); }
void TfrmAddToList::SetSongName(int row, const QString &name) {
  ListEditor->item(row, 0)->setText(name);
}
QString TfrmAddToList::FileText(int row) const { return fileEdits_[size_t(row)]->text(); }
void TfrmAddToList::SetFileText(int row, const QString &path) {
  fileEdits_[size_t(row)]->setText(path);
}

void TfrmAddToList::ComboArtistsChange() {
  SetAlbumList(ListMgr->GetAlbums(ComboArtists->currentText()));
}

void TfrmAddToList::ListEditorEditButtonClick(int row) {
  const QString path =
      Prompts().OpenFile(this, "Open", "All Songs (" + FileKind::SongNamePatterns() + ")", QString());
  if (path.isEmpty())
    return;
  const QString part = FileNamePart(path);
  // The file's tags fill what is still empty; nothing typed is replaced.
  const SongTags::TTags tags = SongTags::ReadFile(NativePath(path)).Tags;
  picked_[path] = tags;
  if (ComboArtists->currentText().isEmpty() && !tags.Artist.isEmpty())
    ComboArtists->setEditText(tags.Artist); // before the album: it lists the artist's albums
  if (ComboAlbums->currentText().isEmpty() && !tags.Album.isEmpty())
    ComboAlbums->setEditText(tags.Album);
  // A cancelled input box leaves the default.
  QString name = TrimBlank(SongName(row)).isEmpty() && !tags.Title.isEmpty() ? tags.Title : part;
  Prompts().InputQuery(this, kNameCaption, kNamePrompt, name);
  SetFileText(row, path);
  SetSongName(row, name.isEmpty() ? part : name);
}

bool TfrmAddToList::ListEditorSelectCell(int column, int row) {
  if (column != 0)
    return true;
  if (selecting_)
    return false;
  selecting_ = true;
  if (TrimBlank(SongName(row)).isEmpty()) {
    ListEditor->setCurrentCell(row, 1);
    FileEdit(row)->setFocus();
  } else {
    QString name = SongName(row);
    if (Prompts().InputQuery(this, kNameCaption, kNamePrompt, name))
      SetSongName(row, name);
    // Off the name cell again, so the next click on it asks anew.
    ListEditor->setCurrentCell(row, 1);
  }
  selecting_ = false;
  return false;
}

void TfrmAddToList::Button1Click() {
  if (ComboArtists->currentText().isEmpty() || ComboAlbums->currentText().isEmpty()) {
    Prompts().MessageBox(this, "You need to include both Artist and Album categories!",
                         "Insufficient Data", TPrompts::IconInformation, TPrompts::ButOk);
    return;
  }
  AddListedSongs();
  reject(); // the writes already made are the outcome
}

void TfrmAddToList::Button2Click() { reject(); }

void TfrmAddToList::AddListedSongs() {
  const QString album = ComboAlbums->currentText();
  QList<aSongFile> songs;
  QList<TListMgr::TMoreLines> more;
  for (int row = 0; row < RowCount; ++row) {
    const QString path = FileText(row);
    if (TrimBlank(path).isEmpty())
      continue;
    const QString name = SongName(row);
    songs.append({path, album, TrimBlank(name).isEmpty() ? FileNamePart(path) : name});
    // A file picked here brings its track, disc, album artist and year, and
    // its length as its decoder gives it; a path typed in brings nothing, as
    // it was never read.
    const auto tags = picked_.find(path);
    if (tags == picked_.end()) {
      more.append(TListMgr::TMoreLines{});
      continue;
    }
    TImportedSong song = ImportedSong(path, tags->second);
    if (const std::unique_ptr<TDecoder> decoder = OpenFileDecoder(path); decoder)
      song.Length = SongSeconds(qMax<qint64>(0, decoder->LengthFrames()));
    more.append(MoreLines(song));
  }
  ListMgr->SaveSongs(ComboArtists->currentText(), songs, more);
}
