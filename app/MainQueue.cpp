// The play queue of the main window. It follows the engine's reports: it
// starts the next entry when a song ends, hands the engine the entry to join
// without a gap, and moves its cursor when that join happens.
//
// A pass goes once through the queue in its order: the list's order, or with
// shuffle a random one. Each entry carries its place in the random order
// (a rank in (0, 1]), so removing and moving entries leaves the order of the
// rest alone; the entry after the cursor is the one with the next higher
// rank.
#include <QActionGroup>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QSet>
#include <algorithm>

#include "app/Main.h"
#include "audio/Sndtools.h"
#include "platform/base/FileExists.h"
#include "settings/Regdata.h"

namespace {
constexpr int kRankRole = Qt::UserRole + 1;   // double: the entry's place in the random order
constexpr int kPlayedRole = Qt::UserRole + 2; // bool: started at least once

// A rank above `from` (0 <= from <= 1), never equal to it.
double RankAbove(double from) {
  return from + (1.0 - from) * (1.0 - QRandomGenerator::global()->generateDouble());
}

// The song is open, playing or paused: what "stops nothing that plays" keeps.
bool SongOpen() {
  const int state = AudioLib::ChannelState(Tools->PlayStream);
  return Tools->PlayStream && (state == AudioLib::StatePlaying || state == AudioLib::StatePaused);
}
} // namespace

void TfrmMain::InitQueue() {
  player_ = TPlayerSettings::Load(*Reg);
  noteTimer_ = new QTimer(this);
  noteTimer_->setSingleShot(true);
  connect(noteTimer_, &QTimer::timeout, this, [this] {
    if (LabFile->text() == note_)
      LabFile->setText(noteUnder_);
  });

  connect(QueList, &QTreeWidget::itemDoubleClicked, this, [this] { QueListDblClick(); });
  // Once everyone has heard of the end.
  connect(Tools, &TTools::SongEnded, this, &TfrmMain::PostQueueAdvance);
  // Connected before anyone else (the media controls): the cursor has moved
  // to the joined entry when they hear of the join.
  connect(Tools, &TTools::SongJoined, this, &TfrmMain::QueueSongJoined);
  connect(Tools, &TTools::SongStarted, this,
          [this](const QString &fileName, const QString &) { QueueEntryStarted(fileName); });
  Tools->NextSong = [this](QString *fileName, QString *caption) {
    return NextQueueEntry(fileName, caption);
  };
  // The cursor is marked; a click on another entry makes the one after it
  // the next to play.
  connect(QueList, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *now, QTreeWidgetItem *before) {
            if (before)
              before->setData(0, Qt::FontRole, QVariant());
            if (now) {
              QFont bold = QueList->font();
              bold.setBold(true);
              now->setFont(0, bold);
            }
            if (!joining_)
              Tools->DropNextSong();
          });
  QueList->OnMove = [this](const QList<int> &rows, int before) { MoveQueueEntries(rows, before); };

  auto action = [this](const QString &caption, void (TfrmMain::*handler)(), QKeySequence key = {}) {
    auto *a = new QAction(caption, this);
    connect(a, &QAction::triggered, this, handler);
    if (!key.isEmpty()) {
      // The keys work where the list has the focus; the menu shows them.
      a->setShortcut(key);
      a->setShortcutContext(Qt::WidgetShortcut);
      QueList->addAction(a);
    }
    return a;
  };
  ActionQueDelete = action("Delete", &TfrmMain::ActionQueDeleteExecute, QKeySequence::Delete);
  ActionQueClear = action("Clear Queue", &TfrmMain::ActionQueClearExecute);
  ActionQueRemovePlayed = action("Remove Played", &TfrmMain::ActionQueRemovePlayedExecute);
  ActionQueSelectAll = new QAction("Select All", this);
  ActionQueSelectAll->setShortcut(QKeySequence::SelectAll);
  ActionQueSelectAll->setShortcutContext(Qt::WidgetShortcut);
  QueList->addAction(ActionQueSelectAll);
  connect(ActionQueSelectAll, &QAction::triggered, QueList, &QTreeWidget::selectAll);
  ActionQueShuffle = new QAction("Shuffle", this);
  ActionQueShuffle->setCheckable(true);
  connect(ActionQueShuffle, &QAction::triggered, this, &TfrmMain::SetShuffle);
  auto *repeatGroup = new QActionGroup(this);
  auto repeat = [&](const QString &caption, TRepeat mode) {
    auto *a = new QAction(caption, repeatGroup);
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, mode] { SetRepeat(mode); });
    return a;
  };
  ActionRepeatAll = repeat("All", TRepeat::All);
  ActionRepeatOne = repeat("One", TRepeat::One);
  ActionRepeatOff = repeat("Off", TRepeat::Off);

  ActionQueOpen = action("Open Playlist...", &TfrmMain::ActionQueOpenExecute);
  ActionQueSave = action("Save Queue As...", &TfrmMain::ActionQueSaveExecute);

  PopQueue = new QMenu(this);
  PopQueue->addActions({ActionQueDelete, ActionQueClear, ActionQueRemovePlayed});
  PopQueue->addSeparator();
  PopQueue->addAction(ActionQueSelectAll);
  PopQueue->addSeparator();
  PopQueue->addAction(ActionQueShuffle);
  PopRepeat = PopQueue->addMenu("Repeat");
  PopRepeat->addActions(repeatGroup->actions());
  PopQueue->addSeparator();
  PopQueue->addActions({ActionQueOpen, ActionQueSave});
  QueList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(QueList, &QWidget::customContextMenuRequested, this, &TfrmMain::PopQueuePopup);
  ShowQueueModes();
}

void TfrmMain::PopQueuePopup(const QPoint &pos) {
  const bool selected = !QueList->selectedItems().isEmpty();
  ActionQueDelete->setEnabled(selected);
  ActionQueClear->setEnabled(QueList->topLevelItemCount() > 0);
  ActionQueSelectAll->setEnabled(QueList->topLevelItemCount() > 0);
  ActionQueSave->setEnabled(QueList->topLevelItemCount() > 0);
  PopQueue->popup(QueList->viewport()->mapToGlobal(pos));
}

void TfrmMain::ShowQueueModes() {
  ActionQueShuffle->setChecked(player_.Shuffle);
  ActionRepeatAll->setChecked(player_.Repeat == TRepeat::All);
  ActionRepeatOne->setChecked(player_.Repeat == TRepeat::One);
  ActionRepeatOff->setChecked(player_.Repeat == TRepeat::Off);
}

void TfrmMain::SaveQueueModes() {
  ShowQueueModes();
  Tools->DropNextSong(); // the entry to follow may be another now
  TPlayerSettings stored = TPlayerSettings::Load(*Reg);
  stored.Shuffle = player_.Shuffle;
  stored.Repeat = player_.Repeat;
  stored.Save(*Reg);
  emit QueueModesChanged();
}

void TfrmMain::SetShuffle(bool on) {
  if (player_.Shuffle == on) {
    ShowQueueModes();
    return;
  }
  player_.Shuffle = on;
  if (on)
    ShuffleFrom(QueueCursor()); // the rest of the queue after the entry playing
  SaveQueueModes();
}

void TfrmMain::SetRepeat(TRepeat repeat) {
  if (player_.Repeat == repeat) {
    ShowQueueModes();
    return;
  }
  player_.Repeat = repeat;
  SaveQueueModes();
}

// --- the cursor and the order ---

int TfrmMain::QueueCursor() const { return QueList->indexOfTopLevelItem(QueList->currentItem()); }

void TfrmMain::SetQueueCursor(int row) {
  QTreeWidgetItem *item = QueList->topLevelItem(row);
  if (!item) {
    QueList->setCurrentItem(nullptr);
    QueList->clearSelection();
    return;
  }
  QueList->setCurrentItem(item);
  QueList->scrollToItem(item);
}

double TfrmMain::OrderKey(int row) const {
  return player_.Shuffle ? QueList->topLevelItem(row)->data(0, kRankRole).toDouble() : row;
}

int TfrmMain::FollowingEntry() const {
  const int count = QueList->topLevelItemCount(), cursor = QueueCursor();
  if (!player_.Shuffle)
    return cursor + 1 < count ? cursor + 1 : -1;
  const double from = cursor < 0 ? -1.0 : OrderKey(cursor);
  int best = -1;
  double bestKey = 0;
  for (int row = 0; row < count; ++row) {
    const double key = OrderKey(row);
    if (key > from && (best < 0 || key < bestKey)) {
      best = row;
      bestKey = key;
    }
  }
  return best;
}

void TfrmMain::ShuffleFrom(int first) {
  for (int row = 0; row < QueList->topLevelItemCount(); ++row)
    QueList->topLevelItem(row)->setData(0, kRankRole, row == first ? 0.0 : RankAbove(0.0));
}

void TfrmMain::StartPass() {
  const int last = QueueCursor();
  SetQueueCursor(-1);
  if (!player_.Shuffle)
    return;
  ShuffleFrom(-1);
  // The entry that ended the pass does not begin the next one as well.
  const int count = QueList->topLevelItemCount();
  if (last < 0 || count < 2)
    return;
  const int first = FollowingEntry();
  if (first != last)
    return;
  int other = int(QRandomGenerator::global()->bounded(count - 1));
  if (other >= last)
    ++other;
  QTreeWidgetItem *a = QueList->topLevelItem(last), *b = QueList->topLevelItem(other);
  const QVariant rank = a->data(0, kRankRole);
  a->setData(0, kRankRole, b->data(0, kRankRole));
  b->setData(0, kRankRole, rank);
}

// --- the advance ---

void TfrmMain::SetQueueOn(bool on) {
  queueOn_ = on;
  if (on)
    PostQueueAdvance();
  else
    Tools->DropNextSong(); // nothing follows the song now
}

// After the current command: entries appended one by one start at the first.
void TfrmMain::PostQueueAdvance() {
  if (advancePosted_)
    return;
  advancePosted_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        advancePosted_ = false;
        if (queueOn_)
          PlayNextInQueue();
      },
      Qt::QueuedConnection);
}

void TfrmMain::AddQueueEntry(const QString &caption, const QString &path) {
  auto *item = new QTreeWidgetItem(QueList, QStringList{caption, path});
  // Dropped between entries, never onto one.
  item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
  if (player_.Shuffle) {
    // Somewhere in what is left of this pass.
    const int cursor = QueueCursor();
    item->setData(0, kRankRole, RankAbove(cursor < 0 ? 0.0 : OrderKey(cursor)));
  }
}

void TfrmMain::AppendToQueue(const QString &caption, const QString &path) {
  AddQueueEntry(caption, path);
  SetQueueOn(true);
  if (player_.Shuffle)
    Tools->DropNextSong(); // it may come before the one opened to follow
  else
    Tools->PrepareNextSong(); // the playing song may have got a successor
}

void TfrmMain::PlayNextInQueue() {
  // An advance can arrive nested in a pump while a box of this very advance
  // is open: one advance at a time.
  if (inQueueAdvance_)
    return;
  const QScopedValueRollback<bool> busy(inQueueAdvance_, true);
  const int count = QueList->topLevelItemCount();
  QStringList skipped;
  // Once round the queue at most, the step past the end included: a queue of
  // entries that all fail is walked once, not for ever.
  for (int step = 0; step <= count && !Tools->IsPlaying(); ++step) {
    const bool again = step == 0 && player_.Repeat == TRepeat::One && QueueCursor() >= 0;
    const int next = again ? QueueCursor() : FollowingEntry();
    if (next < 0) {
      if (player_.Repeat == TRepeat::Off) {
        SetQueueOn(false); // stays on the last entry: one appended plays next
        break;
      }
      StartPass();
      continue;
    }
    SetQueueCursor(next);
    const QTreeWidgetItem *entry = QueList->topLevelItem(next);
    const QString caption = entry->text(0), path = entry->text(1);
    // A missing file is passed over before the engine frees a paused song.
    if (!FileExists(path) || !Tools->StartFile(path, caption))
      skipped << caption;
  }
  if (!skipped.isEmpty())
    ShowNote("Skipped: " + skipped.join(", "));
}

bool TfrmMain::NextQueueEntry(QString *fileName, QString *caption) {
  const int cursor = QueueCursor();
  if (!queueOn_ || cursor < 0)
    return false;
  const int next = player_.Repeat == TRepeat::One ? cursor : FollowingEntry();
  if (next < 0)
    return false; // the start of a new pass is no join
  const QTreeWidgetItem *entry = QueList->topLevelItem(next);
  // A missing file is passed over at the song's end, as without a join.
  if (!FileExists(entry->text(1)))
    return false;
  *caption = entry->text(0);
  *fileName = entry->text(1);
  return true;
}

void TfrmMain::QueueSongJoined() {
  const int cursor = QueueCursor();
  if (cursor < 0)
    return;
  const int next = player_.Repeat == TRepeat::One ? cursor : FollowingEntry();
  if (next < 0)
    return;
  {
    const QScopedValueRollback<bool> joining(joining_, true);
    SetQueueCursor(next);
  }
  QueList->topLevelItem(next)->setData(0, kPlayedRole, true);
}

void TfrmMain::QueueEntryStarted(const QString &fileName) {
  // A song from the tree is no queue entry unless it is the cursor's file.
  if (QTreeWidgetItem *entry = QueList->currentItem(); entry && entry->text(1) == fileName)
    entry->setData(0, kPlayedRole, true);
}

void TfrmMain::PlayQueueStep(int step) {
  const int count = QueList->topLevelItemCount();
  if (count == 0)
    return;
  int target = -1;
  if (step > 0) {
    target = FollowingEntry();
    if (target < 0) {
      StartPass();
      target = FollowingEntry();
    }
  } else {
    // The entry before the cursor in the order; from the first, or from no
    // cursor, the last.
    const int cursor = QueueCursor();
    const double from = cursor < 0 ? 2.0 : OrderKey(cursor);
    auto lastOf = [&](bool belowCursor) {
      int last = -1;
      double lastKey = -1;
      for (int row = 0; row < count; ++row) {
        const double key = OrderKey(row);
        if ((!belowCursor || key < from) && key > lastKey) {
          last = row;
          lastKey = key;
        }
      }
      return last;
    };
    target = lastOf(true);
    if (target < 0)
      target = lastOf(false);
  }
  SetQueueCursor(target);
  // On first: an entry that fails to start switches it off again.
  SetQueueOn(true);
  QueListDblClick();
}

void TfrmMain::QueListDblClick() {
  const QTreeWidgetItem *entry = QueList->currentItem();
  if (entry)
    Tools->PlayFile(entry->text(1), entry->text(0));
}

// --- the commands ---

void TfrmMain::RemoveQueueEntries(const QList<int> &rows) {
  const QSet<int> gone(rows.begin(), rows.end());
  if (gone.isEmpty())
    return;
  const int cursor = QueueCursor();
  if (cursor >= 0 && gone.contains(cursor)) {
    // The kept entry before the cursor in the order takes its place, so the
    // queue goes on with the entry that followed the one removed.
    const double from = OrderKey(cursor);
    int before = -1;
    double beforeKey = 0;
    for (int row = 0; row < QueList->topLevelItemCount(); ++row) {
      const double key = OrderKey(row);
      if (!gone.contains(row) && key < from && (before < 0 || key > beforeKey)) {
        before = row;
        beforeKey = key;
      }
    }
    SetQueueCursor(before);
  }
  QList<int> sorted = gone.values();
  std::sort(sorted.begin(), sorted.end(), std::greater<int>());
  for (const int row : sorted)
    delete QueList->takeTopLevelItem(row);
  Tools->DropNextSong();
}

void TfrmMain::ActionQueDeleteExecute() { RemoveQueueEntries(QueList->SelectedRows()); }

void TfrmMain::ActionQueClearExecute() {
  const int keep = SongOpen() ? QueueCursor() : -1;
  QList<int> rows;
  for (int row = 0; row < QueList->topLevelItemCount(); ++row)
    if (row != keep)
      rows << row;
  RemoveQueueEntries(rows);
}

void TfrmMain::ActionQueRemovePlayedExecute() {
  const int keep = SongOpen() ? QueueCursor() : -1;
  QList<int> rows;
  for (int row = 0; row < QueList->topLevelItemCount(); ++row)
    if (row != keep && QueList->topLevelItem(row)->data(0, kPlayedRole).toBool())
      rows << row;
  RemoveQueueEntries(rows);
}

void TfrmMain::MoveQueueEntries(const QList<int> &rows, int before) {
  QList<QTreeWidgetItem *> moving;
  int at = before;
  for (const int row : rows) {
    if (QTreeWidgetItem *item = QueList->topLevelItem(row)) {
      moving << item;
      if (row < before)
        --at; // the rows taken out above the target
    }
  }
  if (moving.isEmpty())
    return;
  QTreeWidgetItem *cursor = QueList->currentItem();
  {
    // The cursor is put back below: the list's own moves of it on the way are none.
    const QScopedValueRollback<bool> joining(joining_, true);
    for (QTreeWidgetItem *item : moving)
      QueList->takeTopLevelItem(QueList->indexOfTopLevelItem(item));
    QueList->insertTopLevelItems(qBound(0, at, QueList->topLevelItemCount()), moving);
    QueList->setCurrentItem(cursor, 0, QItemSelectionModel::NoUpdate);
    if (!cursor)
      QueList->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    QueList->clearSelection();
    for (QTreeWidgetItem *item : moving)
      item->setSelected(true);
  }
  Tools->DropNextSong(); // in order, another entry may follow the cursor now
}

void TfrmMain::ShowNote(const QString &note) {
  if (!noteTimer_->isActive() || LabFile->text() != note_)
    noteUnder_ = LabFile->text();
  note_ = note;
  LabFile->setText(note);
  noteTimer_->start(NoteMs);
}
