#include "settings/Preferences.h"

#include <QCheckBox>
#include <QShowEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "library/Playlist.h"
#include "platform/ui/Fonts.h"
#include "settings/Mp3Controls.h"
#include "settings/PlayerSettings.h"
#include "settings/Regdata.h"
#include "settings/ReplayGainControls.h"
#include "widgets/Controls.h"

TfrmPref::TfrmPref(QWidget *parent) : QDialog(parent) {
  setObjectName("frmPref");
  setWindowTitle("Preferences");
  setFixedSize(433, 673);
  setFont(FormFont());

  GroupBox1 = Place(new QGroupBox("Explorer Shell Items", this), 8, 8, 417, 81);
  CheckShellWav = Place(
      new QCheckBox("Add a shell menu item for playing WAV files with this software.", GroupBox1),
      16, 24, 385, 17);
  CheckShellMP3 = Place(
      new QCheckBox("Add a shell menu item for playing MP3 files with this software.", GroupBox1),
      16, 48, 385, 17);

  GroupBox2 = Place(new QGroupBox("Default Ripping Directory", this), 8, 96, 417, 65);
  EditRip = Place(new QLineEdit(GroupBox2), 16, 24, 361, 21);
  EditRip->setReadOnly(true);
  ButBrowse1 = Place(new QPushButton("...", GroupBox2), 377, 24, 22, 21);
  connect(ButBrowse1, &QPushButton::clicked, this, &TfrmPref::ButBrowse1Click);

  GroupBox3 = Place(new QGroupBox("Default MP3 Settings", this), 8, 168, 417, 65);
  Label4 = Place(new QLabel("Bitrate:", GroupBox3), 19, 22, 38, 17);
  ComboBitrate = new QComboBox(GroupBox3);
  FillBitRateBox(ComboBitrate);
  ComboBitrate->setGeometry(59, 20, 97, ComboBitrate->sizeHint().height());
  CheckCRC = Place(new QCheckBox("CRC Checksum", GroupBox3), 168, 22, 97, 17);
  CheckOriginal = Place(new QCheckBox("Original", GroupBox3), 275, 22, 61, 17);
  CheckPrivate = Place(new QCheckBox("Private", GroupBox3), 339, 22, 57, 17);
  CheckJoint = Place(new QCheckBox("Joint stereo", GroupBox3), 168, 42, 97, 17);
  CheckJoint->setToolTip("Smaller files at the same bit rate, as LAME makes them by default; "
                         "variable bit rates are always joint stereo");

  GroupRip = Place(new QGroupBox("Verified Ripping", this), 8, 240, 417, 133);
  LabOffset = Place(new QLabel("Read offset (samples):", GroupRip), 16, 22, 121, 17);
  SpinOffset = Place(new QSpinBox(GroupRip), 139, 20, 73, 21);
  SpinOffset->setRange(TRipSettings::MinReadOffset, TRipSettings::MaxReadOffset);
  CheckTestCopy = Place(new QCheckBox("Test and copy", GroupRip), 232, 22, 121, 17);
  CheckTestCopy->setToolTip("Reads each track twice and compares the two reads");
  Place(new QLabel("File names:", GroupRip), 16, 50, 121, 17);
  EditNaming = Place(new QLineEdit(GroupRip), 139, 48, 262, 21);
  EditNaming->setToolTip("Used when the disc's titles are known. Tokens: %artist% %albumartist% "
                         "%album% %title% %track% %disc% %discs% %year% %discid%; each / is a folder");
  LabNamingExample = Place(new QLabel(GroupRip), 16, 74, 385, 17);
  connect(EditNaming, &QLineEdit::textChanged, this, &TfrmPref::EditNamingChange);
  CheckCoverArt = Place(new QCheckBox("Fetch the album's cover art", GroupRip), 16, 100, 190, 17);
  CheckRipGain = Place(new QCheckBox("Tag the rip's loudness (ReplayGain)", GroupRip), 210, 100, 195, 17);

  GroupFlac = Place(new QGroupBox("Default FLAC Settings", this), 8, 380, 417, 53);
  LabFlacLevel = Place(new QLabel("Compression level:", GroupFlac), 16, 22, 121, 17);
  SpinFlacLevel = Place(new QSpinBox(GroupFlac), 139, 20, 73, 21);
  SpinFlacLevel->setRange(MinFlacLevel, MaxFlacLevel);
  SpinFlacLevel->setToolTip("0 is the fastest, 8 the smallest; every level is lossless");

  GroupLibrary = Place(new QGroupBox("Library", this), 8, 440, 417, 45);
  CheckWriteTags = Place(new QCheckBox("Write edits to the files' tags", GroupLibrary), 16, 20, 385, 17);
  CheckWriteTags->setToolTip("A song's edited title, artist and album also go into its file");

  GroupGain = Place(new QGroupBox("Playback Loudness", this), 8, 492, 417, 77);
  Gain = TReplayGainControls::Make(GroupGain);

  GroupQueue = Place(new QGroupBox("Play Queue", this), 8, 576, 417, 45);
  CheckKeepQueue =
      Place(new QCheckBox("Keep the queue and volume between sessions", GroupQueue), 16, 20, 385, 17);
  CheckKeepQueue->setToolTip("The queue, the song playing and where it was, and the volume "
                             "come back at the next start");

  Button1 = Place(new QPushButton("OK", this), 141, 633, 75, 25);
  Button1->setDefault(true);
  Button2 = Place(new QPushButton("Cancel", this), 221, 633, 75, 25);
  connect(Button1, &QPushButton::clicked, this, &TfrmPref::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TfrmPref::Button2Click);

  // The store itself, not the library manager's copies: they may be stale.
  ShellWav = Reg->WavShellItemExists();
  ShellMp3 = Reg->Mp3ShellItemExists();
  Mp3 = TMp3Choice::Load(*Reg);
  FlacLevel = LoadFlacLevel(*Reg);
  RipPath = Reg->ReadString("Settings", "DefaultRip", ListMgr->RipPath);
  Rip = TRipSettings::Load(*Reg);
  WriteTags = Reg->ReadBool("Settings", "WriteTags", false);
  Loudness = TReplayGainSettings::Load(*Reg);
  KeepQueue = TPlayerSettings::Load(*Reg).KeepQueue;
}

void TfrmPref::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  if (!e->spontaneous())
    FormShow();
}

void TfrmPref::FormShow() {
  CheckShellWav->setChecked(ShellWav);
  CheckShellMP3->setChecked(ShellMp3);
  Mp3Controls().Show(Mp3);
  CheckJoint->setChecked(Mp3.JointStereo);
  EditRip->setText(RipPath);
  SpinOffset->setValue(Rip.ReadOffset);
  CheckTestCopy->setChecked(Rip.TestAndCopy);
  EditNaming->setText(Rip.Naming);
  EditNamingChange(); // also when the text is the same as before
  CheckCoverArt->setChecked(Rip.CoverArt);
  CheckRipGain->setChecked(Rip.ReplayGain);
  SpinFlacLevel->setValue(FlacLevel);
  CheckWriteTags->setChecked(WriteTags);
  Gain.Show(Loudness);
  CheckKeepQueue->setChecked(KeepQueue);
}

TMp3Controls TfrmPref::Mp3Controls() const {
  return {ComboBitrate, CheckCRC, CheckOriginal, CheckPrivate};
}

void TfrmPref::EditNamingChange() {
  TRipNameFields example;
  example.artist = "Artist";
  example.albumArtist = "Album Artist";
  example.album = "Album";
  example.title = "Title";
  example.year = "1999";
  example.track = 3;
  example.discId = "49HHV7Eb8UKF3aQiNmu1GR8vKTY-";
  LabNamingExample->setText("Example: " + RipFileName(EditNaming->text(), example, ".flac"));
}

void TfrmPref::ButBrowse1Click() {
  // Always from the folder the dialog opened with: RipPath changes only on OK.
  const QString folder = ListMgr->PickRipFolder(RipPath);
  if (!folder.isEmpty())
    EditRip->setText(folder);
}

void TfrmPref::Button1Click() {
  ShellWav = CheckShellWav->isChecked();
  ShellMp3 = CheckShellMP3->isChecked();
  Mp3 = Mp3Controls().Read(Mp3);
  Mp3.JointStereo = CheckJoint->isChecked();
  RipPath = EditRip->text();
  Rip.ReadOffset = SpinOffset->value();
  Rip.TestAndCopy = CheckTestCopy->isChecked();
  Rip.Naming = EditNaming->text().trimmed().isEmpty() ? QString(DefaultRipNaming) : EditNaming->text();
  Rip.CoverArt = CheckCoverArt->isChecked();
  Rip.ReplayGain = CheckRipGain->isChecked();
  FlacLevel = SpinFlacLevel->value();
  WriteTags = CheckWriteTags->isChecked();
  KeepQueue = CheckKeepQueue->isChecked();
  Loudness = Gain.Read();

  // Both on every OK: a clear box removes its item.
  Reg->SetWavShellItem(ShellWav);
  Reg->SetMp3ShellItem(ShellMp3);
  Mp3.Save(*Reg);
  Reg->WriteString("Settings", "DefaultRip", RipPath);
  Rip.Save(*Reg);
  SaveFlacLevel(*Reg, FlacLevel);
  Reg->WriteBool("Settings", "WriteTags", WriteTags);
  Loudness.Save(*Reg);
  TPlayerSettings player = TPlayerSettings::Load(*Reg);
  player.KeepQueue = KeepQueue;
  player.Save(*Reg);
  ListMgr->LoadSettings();
  accept();
}

void TfrmPref::Button2Click() { reject(); }
