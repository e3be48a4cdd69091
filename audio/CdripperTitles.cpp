// The ripper's titles: the lookup when a disc is listed, the release shown in
// the album's fields and each row's title and artist, and the rip planned
// from them, its files named by the template and checked against what is
// already there.
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTreeWidget>

#include "audio/Cdripper.h"
#include "audio/RipVerify.h"
#include "audio/Sndtools.h"
#include "library/Playlist.h"
#include "platform/base/SafeFile.h"
#include "platform/cd/CdAudio.h"
#include "platform/ui/Prompts.h"
#include "settings/RipNaming.h"

using DiscTitles::TRelease;

namespace {
constexpr int kClashesListed = 12;
} // namespace

void TfrmCdRipper::ForgetLookup() {
  ++listing_;
  lookedUp_ = -1;
  lookup_ = {};
  const QSignalBlocker quiet(ComboRelease);
  ComboRelease->clear();
  ComboRelease->setEnabled(false);
  LabTitles->clear();
  for (QLineEdit *e : {EditAlbumArtist, EditAlbum, EditYear})
    e->clear();
  SpinDisc->setValue(1);
  SpinDiscs->setValue(1);
}

void TfrmCdRipper::LookUpTitles() {
  const int listing = listing_;
  if (!toc_ || looking_ || lookedUp_ == listing || closing_)
    return;
  TTitleServices services = TTitleServices::Defaults(ListMgr->AppPath);
  services.cancelled = [this, listing] { return closing_ || listing_ != listing; };
  LabTitles->setText("Looking up the disc's titles...");
  looking_ = true;
  const QPointer<TfrmCdRipper> self(this);
  TTitleLookup found = ::LookUpTitles(*toc_, services);
  if (!self)
    return;
  looking_ = false;
  if (listing_ != listing || closing_) // another disc, a rip or the end came first
    return;
  lookedUp_ = listing;
  lookup_ = std::move(found);
  LabTitles->setText(lookup_.LogLine().trimmed());
  const QSignalBlocker quiet(ComboRelease);
  for (const TRelease &r : lookup_.releases)
    ComboRelease->addItem(r.Caption());
  ComboRelease->setEnabled(lookup_.releases.size() > 1);
  const int chosen = lookup_.releases.empty() ? -1 : ChosenRelease(lookup_, ListMgr->AppPath);
  ComboRelease->setCurrentIndex(chosen);
  ShowRelease(chosen);
}

void TfrmCdRipper::ComboReleaseChange() { ShowRelease(ComboRelease->currentIndex()); }

const TRelease *TfrmCdRipper::Release() const {
  const int i = ComboRelease->currentIndex();
  return i >= 0 && size_t(i) < lookup_.releases.size() ? &lookup_.releases[size_t(i)] : nullptr;
}

void TfrmCdRipper::ShowRelease(int index) {
  const TRelease *r =
      index >= 0 && size_t(index) < lookup_.releases.size() ? &lookup_.releases[size_t(index)] : nullptr;
  EditAlbumArtist->setText(r ? r->artist : QString());
  EditAlbum->setText(r ? r->title : QString());
  EditYear->setText(r ? r->Year() : QString());
  SpinDiscs->setValue(r ? r->discs : 1);
  SpinDisc->setValue(r ? r->disc : 1);
  for (int i = 0; i < TrackList->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = TrackList->topLevelItem(i);
    const int at = ReleaseIndex(i);
    const bool has = r && at >= 0 && size_t(at) < r->tracks.size();
    const bool hidden = r && CdAudio::TrackNumber(item->text(ColTrack)) == 0;
    item->setText(ColTitle, has ? r->tracks[size_t(at)].title : hidden ? "Hidden Track" : QString());
    item->setText(ColArtist, has ? r->tracks[size_t(at)].artist : hidden ? r->artist : QString());
  }
}

int TfrmCdRipper::ReleaseIndex(int row) const {
  const int number = CdAudio::TrackNumber(TrackList->topLevelItem(row)->text(ColTrack));
  if (number == 0 || !toc_)
    return number == 0 ? -1 : row;
  int at = 0;
  for (const CdAudio::TTocTrack &t : toc_->tracks) {
    if (t.number == number)
      return at;
    at += t.audio;
  }
  return -1;
}

bool TfrmCdRipper::TitlesKnown() const {
  if (!EditAlbum->text().trimmed().isEmpty())
    return true;
  for (int i = 0; i < TrackList->topLevelItemCount(); ++i)
    if (!TrackList->topLevelItem(i)->text(ColTitle).trimmed().isEmpty())
      return true;
  return false;
}

TTags TfrmCdRipper::RowTags(int row) const {
  using SongTags::TField;
  const QTreeWidgetItem *item = TrackList->topLevelItem(row);
  TTags t;
  t.Title = item->text(ColTitle).trimmed();
  const QString albumArtist = EditAlbumArtist->text().trimmed();
  t.Set(TField::AlbumArtist, albumArtist);
  t.Artist = item->text(ColArtist).trimmed();
  if (t.Artist.isEmpty())
    t.Artist = albumArtist;
  t.Album = EditAlbum->text().trimmed();
  t.Track = CdAudio::TrackNumber(item->text(ColTrack));
  t.Set(TField::TrackTotal, QString::number(TrackList->topLevelItemCount()));
  if (SpinDisc->value() > 0) {
    t.Set(TField::Disc, QString::number(SpinDisc->value()));
    t.Set(TField::DiscTotal, QString::number(qMax(SpinDisc->value(), SpinDiscs->value())));
  }
  const TRelease *r = Release();
  // The release's full date stands while the year shown is still its year.
  const QString year = EditYear->text().trimmed();
  if (year.left(4).toInt() > 0)
    t.Set(TField::Date, r && r->Year() == year && r->date.size() > 4 ? r->date : year.left(4));
  if (toc_)
    if (const CdAudio::TTocTrack *disc = toc_->Track(t.Track))
      t.Set(TField::Isrc, disc->isrc);
  if (const int at = ReleaseIndex(row); r && at >= 0 && size_t(at) < r->tracks.size()) {
    const DiscTitles::TTrackTitle &title = r->tracks[size_t(at)];
    if (t.Get(TField::Isrc).isEmpty())
      t.Set(TField::Isrc, title.isrc);
    t.Set(TField::MbTrackId, title.recordingId); // the recording: what taggers call the track ID
    t.Set(TField::MbReleaseTrackId, title.trackId);
    t.Set(TField::MbArtistId, title.artistId);
  }
  if (r && !r->id.isEmpty()) {
    t.Set(TField::MbAlbumId, r->id);
    t.Set(TField::MbReleaseGroupId, r->releaseGroupId);
    t.Set(TField::MbAlbumArtistId, r->artistId);
    t.Set(TField::MbDiscId, lookup_.discId);
  }
  return t;
}

std::vector<TfrmCdRipper::TPlannedTrack> TfrmCdRipper::PlanRip(TOutputFormat to) const {
  std::vector<TPlannedTrack> plan;
  const bool titled = TitlesKnown();
  const QString year = EditYear->text().trimmed();
  const QString naming = Tools->RipSettings().Naming;
  QString folder = EditFolder->text();
  if (!folder.isEmpty() && !folder.endsWith('/'))
    folder += '/';
  for (int i = 0; i < TrackList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *item = TrackList->topLevelItem(i);
    if (item->checkState(ColTrack) != Qt::Checked)
      continue;
    TPlannedTrack t;
    t.source = item->text(ColTrack);
    t.length = item->data(ColTrack, BytesRole).toLongLong();
    if (!titled) {
      t.dest = DestFor(EditFolder->text(), t.source, OutputKind(to).ext);
    } else {
      t.tags = RowTags(i);
      TRipNameFields f;
      f.artist = t.tags->Artist;
      f.albumArtist = t.tags->Get(SongTags::TField::AlbumArtist);
      f.album = t.tags->Album;
      f.title = t.tags->Title;
      f.year = year;
      f.discId = lookup_.discId;
      f.track = t.tags->Track;
      f.disc = t.tags->Number(SongTags::TField::Disc);
      f.discs = t.tags->Number(SongTags::TField::DiscTotal);
      t.dest = folder + RipFileName(naming, f, OutputKind(to).ext);
    }
    plan.push_back(std::move(t));
  }
  return plan;
}

bool TfrmCdRipper::ConfirmOverwrites(std::vector<TPlannedTrack> &plan) {
  QStringList clashes;
  for (const TPlannedTrack &t : plan)
    if (QFileInfo::exists(t.dest))
      clashes << t.dest;
  // The log and CUE sheet go beside the last track.
  if (!plan.empty() && toc_) {
    const QDir beside = QFileInfo(plan.back().dest).absoluteDir();
    const QString name = TRipVerify::FilesName(TitlesKnown() ? EditAlbum->text() : QString(),
                                               AccurateRip::DiscId(*toc_));
    for (const char *ext : {".log", ".cue"})
      if (QFileInfo::exists(beside.filePath(name + ext)))
        clashes << beside.filePath(name + ext);
  }
  if (clashes.isEmpty())
    return true;
  QStringList listed = clashes.mid(0, kClashesListed);
  if (clashes.size() > kClashesListed)
    listed << QString("and %1 more").arg(clashes.size() - kClashesListed);
  const int answer = Prompts().Choose(
      this,
      "These files are already there:\n\n" + listed.join('\n') +
          "\n\nOverwrite them, skip the tracks whose files are there, or cancel the rip?",
      "Files Already There", TPrompts::IconWarning, {"Overwrite", "Skip those", "Cancel"});
  if (answer == 0)
    return true;
  if (answer != 1)
    return false;
  std::erase_if(plan, [&](const TPlannedTrack &t) { return clashes.contains(t.dest); });
  Tools->RipOptions.replaceSideFiles = false;
  return true;
}

void TfrmCdRipper::AddCover(std::vector<TPlannedTrack> &plan) {
  const TRelease *r = Release();
  if (plan.empty() || !plan.front().tags || !r || r->id.isEmpty() || lookup_.offline ||
      !Tools->RipSettings().CoverArt)
    return;
  TTitleServices services = TTitleServices::Defaults(ListMgr->AppPath);
  services.cancelled = [this] { return closing_; };
  LabTitles->setText("Fetching the cover art...");
  QString note;
  const QByteArray cover = FetchFrontCover(r->id, services, &note);
  if (!cover.isEmpty()) {
    const QString file = QFileInfo(plan.front().dest).absoluteDir().filePath(
        cover.startsWith("\x89PNG") ? "cover.png" : "cover.jpg");
    QString why;
    if (QFileInfo::exists(file))
      note += " " + QFileInfo(file).fileName() + " was there already and is kept.";
    else if (!ReplaceFileAtomically(file, cover, &why))
      note += " " + QFileInfo(file).fileName() + " could not be written: " + why;
    for (TPlannedTrack &t : plan)
      if (t.tags)
        t.tags->Cover = {cover, cover.startsWith("\x89PNG") ? "image/png" : "image/jpeg", QString()};
  }
  Tools->RipOptions.lines << note;
}
