#pragma once
// The CD ripper dialog: pick a drive, check the tracks, preview one, choose
// the folder and WAV, MP3 with its settings or FLAC, and rip. Created for one
// showing; its defaults come from the library manager's settings copies and
// nothing is written back.
//
// When it shows a disc it looks the disc's titles up (audio/DiscLookup.h)
// without holding the window: the release found fills the album's fields and
// each track's title and artist, all editable, and the rip's files are then
// named by the naming template and tagged from them
// (CdripperTitles.cpp). No rip replaces a file unasked.
#include <QDialog>
#include <optional>
#include <vector>

#include "audio/DiscLookup.h"
#include "platform/cd/CdToc.h"
#include "platform/tags/Tags.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class TPreviewButton;
struct TMp3Controls;
enum class TOutputFormat;

class TfrmCdRipper : public QDialog {
  Q_OBJECT
public:
  static constexpr int BytesRole = Qt::UserRole; // a row's length in bytes, on column 0
  enum { ColTrack, ColLength, ColTitle, ColArtist };

  explicit TfrmCdRipper(QWidget *parent = nullptr);

  QComboBox *ComboDrives;
  QComboBox *ComboRelease; // "Release:", each release the lookup found; off with fewer than two
  QLineEdit *EditAlbumArtist, *EditAlbum, *EditYear;
  QSpinBox *SpinDisc, *SpinDiscs; // which disc of how many
  QLabel *LabTitles; // where the titles came from, or that they are being looked up
  // Columns "Track" (the track file), "Length", and the editable "Title" and "Artist".
  QTreeWidget *TrackList;
  TPreviewButton *ButPreview;
  QLineEdit *EditFolder;
  QPushButton *ButFolder;
  QRadioButton *RadioMP3, *RadioWav, *RadioFlac; // FLAC at the level the preferences set
  QCheckBox *CheckLibrary; // the rip's files become library records, as an import makes them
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
  void ComboReleaseChange();
  void CheckAllTracks(); // Ctrl+A
  // The folder the dialog opens with: the last one ripped to, else the
  // preferences' rip folder, where that is the program's own the user's
  // music folder (XDG_MUSIC_DIR) when there is one.
  static QString StartFolder();
  // Looks the listed disc's titles up, unless that is done or under way;
  // started by the listing, once the window has shown it.
  void LookUpTitles();
  bool LookingUp() const { return looking_; }
  const TTitleLookup &Lookup() const { return lookup_; }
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
  // A checked row as it is to be ripped: where to, and the tags it carries
  // (none when no title is known: the library and the disc's own then give them).
  struct TPlannedTrack {
    QString source, dest;
    qint64 length = 0;
    std::optional<TTags> tags;
  };
  std::vector<TPlannedTrack> PlanRip(TOutputFormat to) const;
  bool TitlesKnown() const;
  // The release's track a row is (the titles list the audio tracks only);
  // -1 for the hidden track.
  int ReleaseIndex(int row) const;
  TTags RowTags(int row) const;
  // The files of the plan already there, and the log and CUE sheet's; asks
  // once whether to overwrite them, skip those tracks or cancel. False for
  // Cancel; the plan then loses the skipped tracks.
  bool ConfirmOverwrites(std::vector<TPlannedTrack> &plan);
  // With the setting on, the release's front cover: kept beside the tracks
  // as cover.jpg (a file of that name already there stays) and carried by
  // each track's tags, for the writers to embed.
  void AddCover(std::vector<TPlannedTrack> &plan);
  void ShowRelease(int index); // -1: none, the fields emptied
  const DiscTitles::TRelease *Release() const;
  void ForgetLookup();
  // The folder, format and library box of a rip, for the next showing.
  void KeepChoices();
  TTitleLookup lookup_;
  std::optional<CdAudio::TToc> toc_; // of the listed disc
  int listing_ = 0;  // counts the listings; a lookup for an older one is dropped
  int lookedUp_ = -1; // the listing looked up
  bool looking_ = false, closing_ = false;

  TMp3Controls Mp3Controls() const;
  TOutputFormat Format() const; // of the checked radio button
  void FillTrackList();
  void FormClose();
  void SetMp3SettingsEnabled();
  bool shown_ = false;
};
