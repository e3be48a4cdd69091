// The queue's commands and how it goes round: removing, clearing and moving
// entries with the cursor rules, the keys of the list, shuffle and repeat.
#include <QCoreApplication>
#include <QSet>
#include "KeyPress.h"

#include "PlayerFixture.h"
#include "QueueReports.h"
#include "settings/PlayerSettings.h"
#include "settings/Regdata.h"

namespace {

class QueueCommandsTest : public PlayerTest {
protected:
  // Entries A, B, C... whose files do not exist, with the queue held still.
  void Entries(const QString &names) {
    for (const QChar c : names)
      frmMain->AppendToQueue(QString(c), Path(QString(c) + ".wav"));
    frmMain->SetQueueOn(false);
    QCoreApplication::processEvents();
  }
  static QString Captions() {
    QString s;
    for (int i = 0; i < frmMain->QueList->topLevelItemCount(); ++i)
      s += frmMain->QueList->topLevelItem(i)->text(0);
    return s;
  }
  static QString At(int row) { return row < 0 ? "-" : frmMain->QueList->topLevelItem(row)->text(0); }
  static QString Cursor() { return At(frmMain->QueueCursor()); }
  static QString Following() { return At(frmMain->FollowingEntry()); }
  // The order of one pass from no cursor: each entry the advance would take.
  static QString Pass() {
    QString order;
    frmMain->SetQueueCursor(-1);
    for (int next = frmMain->FollowingEntry(); next >= 0; next = frmMain->FollowingEntry()) {
      order += At(next);
      frmMain->SetQueueCursor(next);
      if (order.size() > frmMain->QueList->topLevelItemCount())
        break;
    }
    return order;
  }
};

TEST_F(QueueCommandsTest, RemovingEntriesKeepsTheCursorOrHandsItToTheEntryBefore) {
  struct Case {
    QList<int> rows; // removed, with the cursor on C
    const char *left, *cursor, *following;
  } cases[] = {
      {{1}, "ACDE", "C", "D"},         // another entry: the cursor stays
      {{2}, "ABDE", "B", "D"},         // the cursor's: the one before takes it, D still follows
      {{0, 1, 2}, "DE", "-", "D"},     // nothing before it left: the pass starts at D
      {{2, 3}, "ABE", "B", "E"},
      {{0, 1, 2, 3, 4}, "", "-", "-"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.left);
    frmMain->QueList->clear();
    Entries("ABCDE");
    frmMain->SetQueueCursor(2);
    frmMain->RemoveQueueEntries(c.rows);
    EXPECT_EQ(Captions(), c.left);
    EXPECT_EQ(Cursor(), c.cursor);
    EXPECT_EQ(Following(), c.following);
  }
}

TEST_F(QueueCommandsTest, ClearAndRemovePlayedStopNothingThatPlays) {
  const QString song = Song("b.wav", 5.0);
  auto queue = [&] {
    frmMain->QueList->clear();
    Entries("A");
    frmMain->AppendToQueue("B", song);
    Entries("CD");
    QTreeWidget *q = frmMain->QueList;
    q->setCurrentItem(q->topLevelItem(0));
    frmMain->QueListDblClick(); // A is missing: a box, and A counts as not started
    q->setCurrentItem(q->topLevelItem(1));
    frmMain->QueListDblClick();
    ASSERT_TRUE(Tools->IsPlaying());
  };
  queue();
  frmMain->ActionQueClearExecute();
  EXPECT_EQ(Captions(), "B") << "the entry playing stays";
  EXPECT_EQ(Cursor(), "B");
  EXPECT_TRUE(Tools->IsPlaying());

  queue();
  frmMain->QueList->setCurrentItem(frmMain->QueList->topLevelItem(3));
  frmMain->QueListDblClick(); // D: missing, so not started either; B stops
  EXPECT_FALSE(Tools->IsPlaying());
  frmMain->ActionQueRemovePlayedExecute();
  EXPECT_EQ(Captions(), "ACD") << "B was started, and nothing plays now";
  EXPECT_EQ(Cursor(), "D");

  queue();
  frmMain->ActionQueRemovePlayedExecute();
  EXPECT_EQ(Captions(), "ABCD") << "B is started but playing";
  Tools->Stop();
  frmMain->ActionQueClearExecute();
  EXPECT_EQ(Captions(), "") << "a stopped song is not playing";
}

TEST_F(QueueCommandsTest, MovedEntriesTakeTheCursorAndTheSelectionWithThem) {
  struct Case {
    QList<int> rows;
    int before;
    const char *order, *following; // the cursor is on B
  } cases[] = {
      {{0, 1}, 4, "CDABE", "E"}, {{3}, 0, "DABCE", "C"}, {{4}, 2, "ABECD", "E"},
      {{1}, 1, "ABCDE", "C"},    {{0, 4}, 5, "BCDAE", "C"}, {{2}, 99, "ABDEC", "D"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.order);
    frmMain->QueList->clear();
    Entries("ABCDE");
    frmMain->SetQueueCursor(1);
    frmMain->MoveQueueEntries(c.rows, c.before);
    EXPECT_EQ(Captions(), c.order);
    EXPECT_EQ(Cursor(), "B");
    EXPECT_EQ(Following(), c.following);
    QString selected;
    for (int row : frmMain->QueList->SelectedRows())
      selected += At(row);
    QString moved;
    for (int row : c.rows)
      moved += QString("ABCDE")[row];
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, moved);
  }
}

TEST_F(QueueCommandsTest, TheListsKeysSelectAllAndDelete) {
  Entries("ABC");
  frmMain->SetQueueCursor(1);
  frmMain->activateWindow();
  frmMain->QueList->setFocus();
  PressKey(frmMain->QueList, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(frmMain->QueList->selectedItems().size(), 3);
  EXPECT_EQ(Cursor(), "B") << "selecting is no move of the cursor";
  frmMain->QueList->clearSelection();
  frmMain->QueList->topLevelItem(2)->setSelected(true);
  PressKey(frmMain->QueList, Qt::Key_Delete);
  EXPECT_EQ(Captions(), "AB");

  QStringList popup;
  for (QAction *a : frmMain->PopQueue->actions())
    popup << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(popup, (QStringList{"Delete", "Clear Queue", "Remove Played", "-", "Select All", "-",
                                "Shuffle", "Repeat", "-", "Open Playlist...", "Save Queue As..."}));
}

TEST_F(QueueCommandsTest, TheWindowsKeysPlayPauseStepAndChangeTheVolume) {
  frmMain->AppendToQueue("A", Song("a.wav", 5.0));
  frmMain->AppendToQueue("B", Song("b.wav", 5.0));
  frmMain->AppendToQueue("C", Song("c.wav", 5.0));
  QCoreApplication::processEvents();
  ASSERT_TRUE(Tools->IsPlaying());
  frmMain->activateWindow();
  frmMain->Tree->setFocus(); // the keys work wherever the focus is in the window
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *playing; // the cursor's entry, "" when paused
    int volume;
  } steps[] = {
      {Qt::Key_Space, Qt::NoModifier, "", 100},     {Qt::Key_Space, Qt::NoModifier, "A", 100},
      {Qt::Key_Right, Qt::ControlModifier, "B", 100}, {Qt::Key_Right, Qt::ControlModifier, "C", 100},
      {Qt::Key_Left, Qt::ControlModifier, "B", 100},  {Qt::Key_Minus, Qt::NoModifier, "B", 95},
      {Qt::Key_Minus, Qt::NoModifier, "B", 90},      {Qt::Key_Plus, Qt::NoModifier, "B", 95},
  };
  for (const Step &st : steps) {
    SCOPED_TRACE(QKeySequence(st.key | st.modifiers).toString().toStdString());
    PressKey(frmMain->Tree, st.key, st.modifiers);
    EXPECT_EQ((Tools->IsPlaying() ? Cursor() : QString()).toStdString(), st.playing);
    EXPECT_EQ(Tools->GetVolume(), st.volume);
  }
  frmMain->QueList->setFocus();
  PressKey(frmMain->QueList, Qt::Key_Space);
  EXPECT_FALSE(Tools->IsPlaying()) << "in the queue list too";
}

TEST_F(QueueCommandsTest, ShuffleVisitsEachEntryOncePerPassAndIsKept) {
  Entries("ABCDEFGH");
  EXPECT_EQ(Pass(), "ABCDEFGH");
  frmMain->SetQueueCursor(2);
  frmMain->SetShuffle(true);
  EXPECT_TRUE(TPlayerSettings::Load(*Reg).Shuffle);
  // From C, the rest once each.
  QString rest;
  for (int next = frmMain->FollowingEntry(); next >= 0; next = frmMain->FollowingEntry()) {
    rest += At(next);
    frmMain->SetQueueCursor(next);
  }
  QString sorted = rest;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, "ABDEFGH");
  // Appended in mid-pass, an entry still comes once in it.
  frmMain->SetQueueCursor(-1);
  frmMain->SetQueueCursor(frmMain->FollowingEntry());
  Entries("I");
  QSet<QString> orders;
  for (int i = 0; i < 5; ++i) {
    frmMain->SetQueueCursor(-1);
    frmMain->SetShuffle(false); // on again with no cursor: a new order for all
    frmMain->SetShuffle(true);
    const QString pass = Pass();
    sorted = pass;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "ABCDEFGHI") << pass.toStdString();
    orders << pass;
  }
  EXPECT_GT(orders.size(), 1) << "a new order each pass";
  frmMain->SetShuffle(false);
  EXPECT_EQ(Pass(), "ABCDEFGHI");
  EXPECT_FALSE(TPlayerSettings::Load(*Reg).Shuffle);
}

TEST_F(QueueCommandsTest, ShuffledSongsPlayEachOnceAndTheNextPassDoesNotRepeatTheLast) {
  frmMain->SetShuffle(true);
  for (const char *name : {"A", "B", "C", "D"})
    frmMain->AppendToQueue(name, Song(QString(name) + ".wav", 0.6));
  TReports reports;
  QStringList played;
  ASSERT_TRUE(WaitFor(6000, [&] {
    played.clear();
    for (const QString &r : reports.list)
      if (!r.startsWith("end"))
        played << r.section(' ', 1).section('@', 0, 0);
    return played.size() >= 5;
  })) << reports.list.join(", ").toStdString();
  QStringList pass = played.mid(0, 4);
  pass.sort();
  EXPECT_EQ(pass, (QStringList{"A", "B", "C", "D"})) << played.join(",").toStdString();
  EXPECT_NE(played[4], played[3]) << "the new pass starts with another entry";
}

TEST_F(QueueCommandsTest, EachRepeatModeAtTheEndOfTheQueue) {
  struct Case {
    TRepeat repeat;
    QStringList reports; // the first ones
    bool queueOn;        // after them
  } cases[] = {
      {TRepeat::All, {"start A@0", "join B@1", "end@1", "start A@0"}, true},
      {TRepeat::One, {"start A@0", "join A@0", "join A@0"}, true},
      {TRepeat::Off, {"start A@0", "join B@1", "end@1"}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.repeat));
    frmMain->ActionStopExecute();
    frmMain->QueList->clear();
    WaitFor(100); // what the case before still had on its way
    frmMain->SetRepeat(c.repeat);
    EXPECT_EQ(TPlayerSettings::Load(*Reg).Repeat, c.repeat);
    TReports reports;
    const QString tag = QString::number(int(c.repeat));
    // Long enough that the engine has the next song open well before the end.
    frmMain->AppendToQueue("A", Song("a" + tag + ".wav", 0.8));
    frmMain->AppendToQueue("B", Song("b" + tag + ".wav", 0.8));
    ASSERT_TRUE(WaitFor(6000, [&] { return reports.list.size() >= c.reports.size(); }))
        << reports.list.join(", ").toStdString() << " state " << AudioLib::ChannelState(Tools->PlayStream)
        << " at " << AudioLib::ChannelPositionBytes(Tools->PlayStream) << " of " << Tools->PlayLength;
    WaitFor(300);
    EXPECT_EQ(reports.list.mid(0, c.reports.size()), c.reports);
    EXPECT_EQ(frmMain->QueueOn(), c.queueOn);
    if (c.repeat == TRepeat::Off) {
      EXPECT_EQ(reports.list.size(), c.reports.size()) << "nothing after the last";
      frmMain->AppendToQueue("C", Song("c.wav", 0.8));
      ASSERT_TRUE(WaitFor(1000, [&] { return reports.list.size() > c.reports.size(); }));
      EXPECT_EQ(reports.list[c.reports.size()], "start C@2") << "one appended plays next";
    }
  }
  EXPECT_EQ(frmMain->ActionRepeatOff->isChecked(), true);
}

} // namespace
