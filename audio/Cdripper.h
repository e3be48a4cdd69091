#pragma once
// The CD ripper dialog: pick a drive, check the tracks, preview one, choose
// the folder and WAV, MP3 with its settings or FLAC, and rip. Created for one
// showing; its defaults come from the library manager's settings copies and
// nothing is written back.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TPreviewButton;
struct TMp3Controls;
enum class TOutputFormat;

class TfrmCdRipper : public QDialog {
  Q_OBJECT
public:
  static constexpr int BytesRole = Qt::UserRole; // a row's length in bytes, on column 0

  explicit TfrmCdRipper(QWidget *parent = nullptr);

  QComboBox *ComboDrives;
  QTreeWidget *TrackList; // columns "Track" (the track file) and "Length"
  TPreviewButton *ButPreview;
  QLineEdit *EditFolder;
  QPushButton *ButFolder;
  QRadioButton *RadioMP3, *RadioWav, *RadioFlac; // FLAC at the level the preferences set
  QComboBox *ComboBitrate;
  QCheckBox *CheckCRC, *CheckOriginal, *CheckPrivate;
  QPushButton *Button1, *Button2;

  void FormShow();
  void ComboDrivesChange();
  void TrackListClick();
  void ButPreviewClick();
  void ButFolderClick();
  void RadioWavClick();
  void RadioMP3Click();
  void RadioFlacClick();
  void Button1Click();
  void Button2Click();
  // Where a track file is ripped to: the folder (with or without its final
  // "/"), the track file's name with the extension given.
  static QString DestFor(const QString &folder, const QString &trackFile, const QString &ext);
  // Every way the dialog closes (Cancel, Esc, the frame, after a rip) stops
  // the preview and any other playback, and ends it Rejected: a rip's outcome
  // is in its files.
  void done(int result) override;

protected:
  void showEvent(QShowEvent *e) override;

private:
  TMp3Controls Mp3Controls() const;
  TOutputFormat Format() const; // of the checked radio button
  void FillTrackList();
  void FormClose();
  void SetMp3SettingsEnabled();
  bool shown_ = false;
};
