#include "audio/Cdripper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <tuple>

#include "audio/PreviewButton.h"
#include "audio/Sndtools.h"
#include "library/Playlist.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Prompts.h"
#include "settings/Mp3Controls.h"
#include "settings/Regdata.h"

namespace {
// The track file and its length are what the rip reads: only the titles are edited.
class TReadOnlyColumn : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override {
    return nullptr;
  }
};

QStringList SplitLines(const QString &text) { return text.split("\r\n", Qt::SkipEmptyParts); }
} // namespace

TfrmCdRipper::TfrmCdRipper(QWidget *parent) : QDialog(parent) {
  setWindowTitle("CD Ripper");
  setFixedSize(489, 621); // rows taller than the classic form: FLAC, the album, the titles
  setFont(FormFont());

  auto *what = new QGroupBox("What to Rip", this);
  what->setGeometry(8, 8, 473, 409);
  (new QLabel("CD Drive to Rip from:", what))->setGeometry(8, 18, 112, 17);
  ComboDrives = new QComboBox(what);
  ComboDrives->setGeometry(120, 16, 345, 21);
  (new QLabel("Release:", what))->setGeometry(8, 44, 112, 17);
  ComboRelease = new QComboBox(what);
  ComboRelease->setGeometry(120, 42, 345, 21);
  ComboRelease->setEnabled(false);
  (new QLabel("Album artist:", what))->setGeometry(8, 70, 112, 17);
  EditAlbumArtist = new QLineEdit(what);
  EditAlbumArtist->setGeometry(120, 68, 200, 21);
  (new QLabel("Year:", what))->setGeometry(330, 70, 40, 17);
  EditYear = new QLineEdit(what);
  EditYear->setGeometry(365, 68, 100, 21);
  EditYear->setMaxLength(10);
  (new QLabel("Album:", what))->setGeometry(8, 96, 112, 17);
  EditAlbum = new QLineEdit(what);
  EditAlbum->setGeometry(120, 94, 200, 21);
  (new QLabel("Disc:", what))->setGeometry(330, 96, 35, 17);
  SpinDisc = new QSpinBox(what);
  SpinDisc->setGeometry(365, 94, 45, 21);
  (new QLabel("of", what))->setGeometry(414, 96, 12, 17);
  SpinDiscs = new QSpinBox(what);
  SpinDiscs->setGeometry(425, 94, 40, 21);
  for (QSpinBox *spin : {SpinDisc, SpinDiscs})
    spin->setRange(1, 99);
  LabTitles = new QLabel(what);
  LabTitles->setGeometry(8, 120, 457, 17);
  (new QLabel("Select the checkbox of the Tracks you want to Rip", what))
      ->setGeometry(8, 140, 400, 17);
  TrackList = new QTreeWidget(what);
  TrackList->setGeometry(8, 156, 457, 213);
  TrackList->setHeaderLabels({"Track", "Length", "Title", "Artist"});
  TrackList->setColumnWidth(ColTrack, 150);
  TrackList->setColumnWidth(ColLength, 80);
  TrackList->setColumnWidth(ColTitle, 130);
  TrackList->setRootIsDecorated(false);
  TrackList->setSelectionMode(QAbstractItemView::SingleSelection);
  auto *readOnly = new TReadOnlyColumn(TrackList);
  TrackList->setItemDelegateForColumn(ColTrack, readOnly);
  TrackList->setItemDelegateForColumn(ColLength, readOnly);
  TrackList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
  // The selection stays visible when the list loses the focus.
  QPalette p = TrackList->palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
  TrackList->setPalette(p);
  ButPreview = new TPreviewButton("Preview Selected Track", what);
  ButPreview->setGeometry(320, 376, 145, 25);
  ButPreview->setEnabled(false);

  auto *where = new QGroupBox("Where and How to Rip it", this);
  where->setGeometry(8, 420, 473, 161);
  (new QLabel("Folder to Rip the files to:", where))->setGeometry(8, 26, 120, 17);
  EditFolder = new QLineEdit(where);
  EditFolder->setGeometry(128, 24, 305, 21);
  EditFolder->setPlaceholderText("the folder to rip to");
  ButFolder = new QPushButton("...", where);
  ButFolder->setGeometry(435, 24, 22, 21);
  RadioMP3 = new QRadioButton("Rip the selected Tracks as MP3 files.", where);
  RadioMP3->setGeometry(8, 56, 230, 17);
  RadioMP3->setChecked(true);
  RadioWav = new QRadioButton("Rip the selected Tracks as wav files.", where);
  RadioWav->setGeometry(248, 56, 220, 17);
  RadioFlac = new QRadioButton("Rip the selected Tracks as FLAC files.", where);
  RadioFlac->setGeometry(8, 76, 230, 17);
  CheckLibrary = new QCheckBox("Add the ripped tracks to the library", where);
  CheckLibrary->setGeometry(248, 76, 220, 17);
  auto *mp3 = new QGroupBox("MP3 Settings", where);
  mp3->setGeometry(16, 96, 441, 53);
  const TMp3Places places{
      {8, 24, 40, 17}, {52, 20, 97, 21}, {168, 22, 105, 17}, {284, 22, 70, 17}, {364, 22, 70, 17}};
  std::tie(ComboBitrate, CheckCRC, CheckOriginal, CheckPrivate) = NewMp3Controls(mp3, places).Parts();

  Button1 = new QPushButton("Rip the Tracks Now", this);
  Button1->setGeometry(288, 588, 113, 25);
  Button2 = new QPushButton("Cancel", this); // Esc closes the dialog too
  Button2->setGeometry(408, 588, 75, 25);
  for (QPushButton *b :
       std::initializer_list<QPushButton *>{ButPreview, ButFolder, Button1, Button2})
    b->setAutoDefault(false);

  ComboDrives->addItems(SplitLines(Tools->GetCdDrives()));
  EditFolder->setText(StartFolder());
  const QString format = Reg ? Reg->ReadString("Settings", "RipFormat", "mp3") : QString("mp3");
  (format == OutputKind(TOutputFormat::Wav).option    ? RadioWav
   : format == OutputKind(TOutputFormat::Flac).option ? RadioFlac
                                                      : RadioMP3)
      ->setChecked(true);
  SetMp3SettingsEnabled();
  CheckLibrary->setChecked(!Reg || Reg->ReadBool("Settings", "RipAddToLibrary", true));
  // Ctrl+A ticks every track; in an edit box it still selects the text.
  auto *all = new QShortcut(QKeySequence::SelectAll, this);
  connect(all, &QShortcut::activated, this, &TfrmCdRipper::CheckAllTracks);
  Mp3Controls().Show(ListMgr->Mp3);

  // Wired after the defaults: filling the drive list is no change of drive.
  connect(ComboDrives, &QComboBox::currentIndexChanged, this, &TfrmCdRipper::ComboDrivesChange);
  connect(TrackList, &QTreeWidget::itemSelectionChanged, this, &TfrmCdRipper::TrackListClick);
  connect(ButPreview, &QPushButton::clicked, this, &TfrmCdRipper::ButPreviewClick);
  connect(ButFolder, &QPushButton::clicked, this, &TfrmCdRipper::ButFolderClick);
  connect(RadioWav, &QRadioButton::clicked, this, &TfrmCdRipper::RadioWavClick);
  connect(RadioMP3, &QRadioButton::clicked, this, &TfrmCdRipper::RadioMP3Click);
  connect(RadioFlac, &QRadioButton::clicked, this, &TfrmCdRipper::RadioFlacClick);
  connect(Button1, &QPushButton::clicked, this, &TfrmCdRipper::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TfrmCdRipper::Button2Click);
  connect(ComboRelease, &QComboBox::currentIndexChanged, this, &TfrmCdRipper::ComboReleaseChange);
}

QString TfrmCdRipper::DestFor(const QString &folder, const QString &trackFile,
                              const QString &ext) {
  const QString sep = folder.isEmpty() || folder.endsWith('/') ? "" : "/";
  return folder + sep + QFileInfo(trackFile).completeBaseName() + ext;
}

void TfrmCdRipper::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TfrmCdRipper::FormShow() {
  if (ComboDrives->count() == 0)
    return;
  ComboDrives->setCurrentIndex(0);
  FillTrackList();
}

void TfrmCdRipper::ComboDrivesChange() { FillTrackList(); }

void TfrmCdRipper::FillTrackList() {
  ForgetLookup();
  TrackList->clear();
  const int drive = ComboDrives->currentIndex();
  const QStringList tracks = SplitLines(Tools->GetCdTracks(drive));
  for (int i = 0; i < tracks.size(); ++i) {
    const qint64 bytes = Tools->GetCdTrackLength(drive, i);
    auto *item = new QTreeWidgetItem(TrackList, {tracks[i], Tools->LengthText(bytes)});
    item->setData(ColTrack, BytesRole, bytes);
    item->setCheckState(ColTrack, Qt::Unchecked);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  TrackListClick();
  toc_ = tracks.isEmpty() ? std::nullopt : CdAudio::DiscToc(CdAudio::DriveRoot(drive));
  // After the window has shown the listing: the lookup's wait runs its events.
  if (toc_)
    QTimer::singleShot(0, this, &TfrmCdRipper::LookUpTitles);
}

void TfrmCdRipper::TrackListClick() { ButPreview->setEnabled(!TrackList->selectedItems().isEmpty()); }

void TfrmCdRipper::ButPreviewClick() {
  ButPreview->Toggle(TrackList, [](const QString &track) { Tools->PlayCdTrack(track); });
}

void TfrmCdRipper::ButFolderClick() {
  const QString folder = ListMgr->PickRipFolder(EditFolder->text());
  if (!folder.isEmpty())
    EditFolder->setText(folder);
}

void TfrmCdRipper::SetMp3SettingsEnabled() {
  const bool mp3 = RadioMP3->isChecked();
  for (QWidget *w : std::initializer_list<QWidget *>{ComboBitrate, CheckCRC, CheckOriginal,
                                                     CheckPrivate})
    w->setEnabled(mp3);
}

void TfrmCdRipper::RadioWavClick() { SetMp3SettingsEnabled(); }

void TfrmCdRipper::RadioMP3Click() { SetMp3SettingsEnabled(); }

void TfrmCdRipper::RadioFlacClick() { SetMp3SettingsEnabled(); }

TMp3Controls TfrmCdRipper::Mp3Controls() const {
  return {ComboBitrate, CheckCRC, CheckOriginal, CheckPrivate};
}

TOutputFormat TfrmCdRipper::Format() const {
  return RadioWav->isChecked()    ? TOutputFormat::Wav
         : RadioFlac->isChecked() ? TOutputFormat::Flac
                                  : TOutputFormat::Mp3;
}

void TfrmCdRipper::Button1Click() {
  const TWriteChoices choices{Mp3Controls().Read(ListMgr->Mp3), ListMgr->FlacLevel};
  const TOutputFormat to = Format();
  std::vector<TPlannedTrack> plan = PlanRip(to);
  if (!ConfirmOverwrites(plan))
    return; // nothing written; the dialog stays for another folder or names
  ++listing_; // a lookup still under way ends: the rip takes the fields as they are
  KeepChoices();
  if (lookedUp_ >= 0) {
    Tools->RipOptions.lines << lookup_.LogLine();
    KeepChosenRelease(lookup_, ComboRelease->currentIndex(), ListMgr->AppPath);
  }
  for (const TPlannedTrack &t : plan)
    QDir().mkpath(QFileInfo(t.dest).absolutePath()); // a failure is the job's to report
  AddCover(plan);
  for (TPlannedTrack &t : plan)
    Tools->AddCdJob(t.source, t.dest, t.length, to, choices, std::move(t.tags));
  // Control comes back here only when the batch has ended.
  hide();
  Tools->RunCdJobs();
  if (CheckLibrary->isChecked() && !Tools->RippedFiles.isEmpty())
    ListMgr->ImportPaths(Tools->RippedFiles);
  if (!Tools->RipSummary.isEmpty())
    Prompts().Choose(parentWidget(), Tools->RipSummary.join('\n'), "Rip Finished",
                     TPrompts::IconInformation, {"OK"});
  done(QDialog::Rejected);
}

void TfrmCdRipper::Button2Click() { done(QDialog::Rejected); }

QString TfrmCdRipper::StartFolder() {
  const QString last = Reg ? Reg->ReadString("Settings", "RipFolder", QString()) : QString();
  if (!last.isEmpty() && QFileInfo(last).isDir())
    return last;
  // The program's own folder is the default of last resort: the user's
  // music folder comes first, unless the preferences name a folder.
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  if (ListMgr->RipPath == ListMgr->AppPath + "Ripped/" && !music.isEmpty() && QFileInfo(music).isDir())
    return music.endsWith('/') ? music : music + '/';
  return ListMgr->RipPath;
}

void TfrmCdRipper::CheckAllTracks() {
  for (int i = 0; i < TrackList->topLevelItemCount(); ++i)
    TrackList->topLevelItem(i)->setCheckState(ColTrack, Qt::Checked);
}

void TfrmCdRipper::KeepChoices() {
  if (!Reg)
    return;
  Reg->WriteString("Settings", "RipFolder", EditFolder->text());
  Reg->WriteString("Settings", "RipFormat", OutputKind(Format()).option);
  Reg->WriteBool("Settings", "RipAddToLibrary", CheckLibrary->isChecked());
}

void TfrmCdRipper::done(int) {
  closing_ = true; // ends a lookup's wait
  FormClose();
  QDialog::done(QDialog::Rejected);
}

void TfrmCdRipper::FormClose() { Tools->Stop(); }
