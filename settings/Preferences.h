#pragma once
// The preferences dialog: the shell items, the saved defaults of the CD
// ripper and the WAV-to-MP3 converter, and how rips are read and checked. It shows what is stored when it is
// created and writes nothing before OK.
#include <QDialog>
#include <QString>

#include "settings/ReplayGainControls.h"
#include "settings/RipSettings.h"
#include "settings/EncoderSettings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
struct TMp3Controls;

class TfrmPref : public QDialog {
  Q_OBJECT
public:
  explicit TfrmPref(QWidget *parent = nullptr);

  QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupRip, *GroupFlac, *GroupGain;
  QCheckBox *CheckShellWav, *CheckShellMP3;
  QLineEdit *EditRip;
  QPushButton *ButBrowse1;
  QLabel *Label4;
  QComboBox *ComboBitrate;
  QCheckBox *CheckCRC, *CheckOriginal, *CheckPrivate;
  QCheckBox *CheckJoint; // off by default: the window's CBR files stay plain stereo
  QLabel *LabOffset;
  QSpinBox *SpinOffset; // samples
  QCheckBox *CheckTestCopy;
  QLineEdit *EditNaming; // the file name template of rips with titles
  QLabel *LabNamingExample; // what the template makes of an example track, as it is typed
  QCheckBox *CheckCoverArt, *CheckRipGain;
  QLabel *LabFlacLevel;
  QSpinBox *SpinFlacLevel; // 0..8
  QGroupBox *GroupLibrary;
  QCheckBox *CheckWriteTags;
  QGroupBox *GroupQueue;
  QCheckBox *CheckKeepQueue;
  TReplayGainControls Gain; // in GroupGain
  QPushButton *Button1, *Button2;

  // The values shown, from creation until OK takes the controls' values.
  bool ShellWav = false, ShellMp3 = false;
  TMp3Choice Mp3;
  QString RipPath; // as stored; a folder picked here ends in "/"
  TRipSettings Rip;
  int FlacLevel = DefaultFlacLevel;
  bool WriteTags = false;
  bool KeepQueue = false; // the queue, its song's position and the volume kept at the close
  TReplayGainSettings Loudness;

  void FormShow();
  void EditNamingChange();
  void ButBrowse1Click();
  void Button1Click();
  void Button2Click(); // as closing by the frame or Esc: nothing is written

protected:
  TMp3Controls Mp3Controls() const;
  void showEvent(QShowEvent *e) override;
};
