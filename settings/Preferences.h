#pragma once
// The preferences dialog: the shell items and the saved defaults of the CD
// ripper and the WAV-to-MP3 converter. It shows what is stored when it is
// created and writes nothing before OK.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmPref : public QDialog {
  Q_OBJECT
public:
  explicit TfrmPref(QWidget *parent = nullptr);

  QGroupBox *GroupBox1, *GroupBox2, *GroupBox3;
  QCheckBox *CheckShellWav, *CheckShellMP3;
  QLineEdit *EditRip;
  QPushButton *ButBrowse1;
  QLabel *Label4;
  QComboBox *ComboBitrate;
  QCheckBox *CheckCRC, *CheckOriginal, *CheckPrivate;
  QPushButton *Button1, *Button2;

  // The values shown, from creation until OK takes the controls' values.
  bool ShellWav = false, ShellMp3 = false;
  bool Mp3Crc = false, Mp3Original = false, Mp3Private = false;
  int BitRate = 256; // kbit/s
  QString BitRateText;
  QString RipPath; // as stored; a folder picked here ends in "/"

  void FormShow();
  void ButBrowse1Click();
  void Button1Click();
  void Button2Click(); // as closing by the frame or Esc: nothing is written

protected:
  void showEvent(QShowEvent *e) override;
};
