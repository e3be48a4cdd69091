// The queue's files: songs and playlists queued from outside (the command
// line, a hand-over, a drop, the popup's Open Playlist), their captions, and
// the queue saved as a playlist.
#include <QFileInfo>
#include <climits>
#include <QTimer>

#include "app/Main.h"
#include "audio/Sndtools.h"
#include "library/LibraryTags.h"
#include "library/Playlist.h"
#include "library/PlaylistFormats.h"
#include "platform/base/FileExists.h"
#include "platform/base/NativePath.h"
#include "platform/base/SafeFile.h"
#include "platform/desktop/InstanceGuard.h"
#include "platform/ui/Prompts.h"
#include "settings/PlayerSettings.h"
#include "settings/Regdata.h"

using PlaylistFormats::TEntry;

namespace {
// The file's name as text to show: a byte of it that is no UTF-8 shows as
// the replacement character.
QString FileNameOf(const QString &path) {
  QString name = path.mid(path.lastIndexOf('/') + 1);
  for (qsizetype i = 0; i < name.size(); ++i)
    if (name[i].isLowSurrogate() && (i == 0 || !name[i - 1].isHighSurrogate()))
      name[i] = QChar::ReplacementCharacter;
  return name;
}

// "Artist - Title", the title alone, or nothing.
QString ArtistTitle(const TTags &tags) {
  if (tags.Title.isEmpty())
    return {};
  return tags.Artist.isEmpty() ? tags.Title : tags.Artist + " - " + tags.Title;
}

TTags LibraryRecord(const QString &path) {
  if (!ListMgr)
    return {};
  ListMgr->FinishOpen();
  return TLibraryTags(ListMgr->ListIni).TagsOf(path);
}

// The song's length in milliseconds, -1 when it cannot be opened.
qint64 LengthMs(const QString &path) {
  const TStreamOwner stream{AudioLib::StreamCreateFile(path, AudioLib::FlagDecode)};
  if (!stream.h)
    return -1;
  return AudioLib::ChannelLengthBytes(stream.h) * 1000 / AudioLib::BytesPerSecond;
}
} // namespace

bool TfrmMain::IsPlaylist(const QString &path) {
  QFile file;
  QByteArray head;
  if (FileExists(path) && OpenNative(file, path, QIODevice::ReadOnly))
    head = file.read(256);
  return PlaylistFormats::KindOf(path, head) != PlaylistFormats::TKind::None;
}

QString TfrmMain::CaptionOf(const QString &path) {
  if (const TTags record = LibraryRecord(path); !record.Title.isEmpty())
    return record.Title; // as the tree queues it
  if (const QString tagged = ArtistTitle(TFileTags().TagsOf(path)); !tagged.isEmpty())
    return tagged;
  return FileNameOf(path);
}

int TfrmMain::QueuePath(const QString &path) {
  if (IsPlaylist(path))
    return QueuePlaylist(path);
  if (!FileExists(path))
    return -1;
  AppendToQueue(CaptionOf(path), path);
  return QueList->topLevelItemCount() - 1;
}

int TfrmMain::QueuePlaylist(const QString &path, QString *why) {
  PlaylistFormats::TParsed list;
  QString reason;
  if (!PlaylistFormats::ReadFile(path, &list, &reason)) {
    ShowNote("Skipped: " + FileNameOf(path) + ", " + reason);
    if (why)
      *why = reason;
    return -1;
  }
  int first = -1;
  QStringList skipped;
  for (const QString &passed : list.PassedOver)
    skipped << passed;
  for (const TEntry &entry : list.Entries) {
    // Songs only: a playlist naming playlists is not followed.
    if (!FileExists(entry.Path) || IsPlaylist(entry.Path)) {
      skipped << FileNameOf(entry.Path);
      continue;
    }
    AppendToQueue(CaptionOf(entry.Path), entry.Path);
    if (first < 0)
      first = QueList->topLevelItemCount() - 1;
  }
  if (!skipped.isEmpty())
    ShowNote("Skipped: " + skipped.join(", "));
  return first;
}

void TfrmMain::QueueCommandLine(const QStringList &args, const QString &exePath) {
  for (const QString &arg : args)
    if (arg != exePath)
      QueuePath(AbsolutePath(arg));
}

void TfrmMain::ActionQueOpenExecute() {
  const QString path = Prompts().OpenFile(this, "Open Playlist",
                                          "Playlists (*.m3u *.m3u8 *.pls *.xspf)", playlistFolder_);
  if (path.isEmpty())
    return;
  playlistFolder_ = FolderOf(path);
  QString why;
  if (QueuePlaylist(path, &why) < 0 && !why.isEmpty())
    Prompts().MessageBox(this, "The playlist could not be opened: " + why + "\r\n" + path,
                         "Open Playlist", TPrompts::IconError);
}

bool TfrmMain::SaveQueue(const QString &path, QString *why) {
  std::vector<TEntry> entries;
  for (int row = 0; row < QueList->topLevelItemCount(); ++row) {
    const QTreeWidgetItem *item = QueList->topLevelItem(row);
    const QString file = item->text(1);
    TTags tags = LibraryRecord(file);
    if (tags.Title.isEmpty())
      tags = TFileTags().TagsOf(file);
    const QString title = ArtistTitle(tags);
    entries.push_back({file, title.isEmpty() ? item->text(0) : title, LengthMs(file)});
  }
  return ReplaceFileAtomically(path, PlaylistFormats::WriteM3u8(entries), why);
}

void TfrmMain::ActionQueSaveExecute() {
  QString path = Prompts().SaveFile(this, "Save Queue As", "M3U8 Playlists (*.m3u8)",
                                    playlistFolder_.isEmpty() ? QString() : playlistFolder_ + "/");
  if (path.isEmpty())
    return;
  if (!QFileInfo(path).fileName().contains('.'))
    path += ".m3u8";
  playlistFolder_ = FolderOf(path);
  QString why;
  if (!SaveQueue(path, &why))
    Prompts().MessageBox(this, "The queue could not be saved: " + why + "\r\n" + path,
                         "Save Queue As", TPrompts::IconError);
}

int TfrmMain::WMCopyData(quint32 tag, const QByteArray &data) {
  return tag == TInstanceGuard::HandOverTag && OpenHandedFile(PathFromNative(data), false);
}

bool TfrmMain::OpenHandedFile(const QString &path, bool playNow) {
  if (!FileExists(path))
    return false;
  std::function<void()> play;
  if (IsPlaylist(path)) {
    // Read with the songs: a long list must not keep the sender waiting either.
    play = [this, path] {
      const int first = QueuePlaylist(path);
      if (first < 0)
        return;
      SetQueueCursor(first);
      QueListDblClick();
      SetQueueOn(true);
    };
  } else {
    const QString caption = CaptionOf(path);
    AppendToQueue(caption, path);
    SetQueueCursor(QueList->topLevelItemCount() - 1);
    play = [this, path, caption] {
      Tools->PlayFile(path, caption);
      SetQueueOn(true);
    };
  }
  if (playNow)
    play();
  else
    QTimer::singleShot(0, this, play);
  return true;
}

QString TfrmMain::KeptQueueFile() { return FolderOf(Reg->SettingsFile()) + "/queue.m3u8"; }

void TfrmMain::SaveSession() {
  if (!TPlayerSettings::Load(*Reg).KeepQueue) {
    QFile::remove(KeptQueueFile()); // a queue kept before the preference went off
    return;
  }
  std::vector<TEntry> entries;
  for (int row = 0; row < QueList->topLevelItemCount(); ++row)
    entries.push_back({QueList->topLevelItem(row)->text(1), QueList->topLevelItem(row)->text(0), -1});
  // The playing song's place, where its entry is the cursor's.
  const int cursor = QueueCursor();
  const int state = AudioLib::ChannelState(Tools->PlayStream);
  const bool open = Tools->PlayStream && (state == AudioLib::StatePlaying || state == AudioLib::StatePaused);
  const qint64 positionMs =
      open && cursor >= 0
          ? AudioLib::ChannelPositionBytes(Tools->PlayStream) * 1000 / AudioLib::BytesPerSecond
          : -1;
  ReplaceFileAtomically(KeptQueueFile(), PlaylistFormats::WriteM3u8(entries));
  Reg->WriteInteger("Player", "Cursor", cursor);
  Reg->WriteInteger("Player", "PositionMs", int(qMin<qint64>(positionMs, INT_MAX)));
  Reg->WriteInteger("Player", "Volume", Tools->GetVolume());
}

void TfrmMain::RestoreSession() {
  if (!player_.KeepQueue)
    return;
  PlaylistFormats::TParsed kept;
  QString why;
  if (PlaylistFormats::ReadFile(KeptQueueFile(), &kept, &why))
    for (const TEntry &entry : kept.Entries)
      AddQueueEntry(entry.Title.isEmpty() ? FileNameOf(entry.Path) : entry.Title, entry.Path);
  const int volume = Reg->ReadInteger("Player", "Volume", -1);
  if (volume >= 0 && volume <= 100)
    TrackVolume->setValue(100 - volume);
  const int cursor = Reg->ReadInteger("Player", "Cursor", -1);
  if (cursor < 0 || cursor >= QueList->topLevelItemCount())
    return;
  SetQueueCursor(cursor);
  const int positionMs = Reg->ReadInteger("Player", "PositionMs", -1);
  if (positionMs < 0)
    return;
  // Paused where it was, Play going on from there and the queue after it;
  // once the start is done and the engine has its display.
  QTimer::singleShot(0, this, [this, cursor, positionMs] {
    const QTreeWidgetItem *entry = QueList->topLevelItem(cursor);
    if (!entry || QueueCursor() != cursor || Tools->PlayStream || !FileExists(entry->text(1)) ||
        !Tools->StartFile(entry->text(1), entry->text(0)))
      return;
    Tools->SeekTo(qint64(positionMs) * AudioLib::BytesPerSecond / 1000);
    Tools->Pause();
  });
}
