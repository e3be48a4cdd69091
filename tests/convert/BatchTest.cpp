// The batch protocol under the progress window: captions, totals, the order
// and end of the jobs, Cancel.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include "ConvertFixture.h"

namespace {

TEST(BatchTexts, BytesToTime) {
  struct Case {
    qint64 bytes;
    const char *text;
  } cases[] = {{0, "00:00"},          {176400 - 1, "00:00"},    {176400 * 4, "00:04"},
               {176400 * 60, "01:00"}, {176400 * 187, "03:07"}, {176400 * 600, "10:00"},
               {176400LL * 3900, "65:00"}, {176400LL * 6000, "100:00"}};
  for (const Case &c : cases)
    EXPECT_EQ(TTools::BytesToTime(c.bytes), c.text) << c.bytes;
}

struct BatchTest : ConvertTest {
  struct TSeen {
    QString curTotal, totTotal, caption;
    bool visible;
  };
  std::vector<TSeen> seen;
  std::vector<aWriteJob> &jobs = Tools->Jobs;

  void Queue(qint64 length) {
    aWriteJob r;
    r.Source = QString("/m/%1.mp3").arg(jobs.size());
    r.Length = length;
    jobs.push_back(r);
  }
  // Runs the queued records; each job notes what the window shows and
  // returns its entry of `results`.
  void Run(const std::vector<bool> &results, const QString &caption = "File Conversion Progress") {
    size_t i = 0;
    Tools->RunBatch(caption, [&](const aWriteJob &) {
      seen.push_back({frmProgress->LabCurTotal->text(), frmProgress->LabTotTotal->text(),
                      frmProgress->windowTitle(), frmProgress->isVisible()});
      return results[i++];
    });
  }
};

TEST_F(BatchTest, EachJobStartsWithItsLengthAndTheBatchTotal) {
  Queue(176400 * 180); // 03:00
  Queue(176400 * 7);
  Tools->Cancelled = true; // left from an earlier batch
  Run({true, true}, "CD Ripping Operation Progress");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].curTotal, "03:00");
  EXPECT_EQ(seen[0].totTotal, "03:07");
  EXPECT_EQ(seen[0].caption, "CD Ripping Operation Progress");
  EXPECT_TRUE(seen[0].visible);
  EXPECT_EQ(seen[1].curTotal, "00:07");
  EXPECT_EQ(Tools->JobsTotal, 176400 * 187);
  EXPECT_TRUE(jobs.empty());
  EXPECT_FALSE(frmProgress->isVisible());
}

TEST_F(BatchTest, TheBatchEndsAtAFailedJobOrAReportedError) {
  for (int i = 0; i < 3; ++i)
    Queue(1000);
  Run({true, false, true});
  EXPECT_EQ(seen.size(), 2u) << "a failed job ends the batch";
  EXPECT_TRUE(jobs.empty()) << "the rest are dropped";

  // A job that completes but reports an error on its way out (a failed close)
  // must not let the next one start on the still-raised flag.
  seen.clear();
  for (int i = 0; i < 3; ++i)
    Queue(1000);
  size_t i = 0;
  Tools->RunBatch("File Conversion Progress", [&](const aWriteJob &) {
    seen.push_back({});
    if (i++ == 0)
      Tools->ReportError("Closing Stream");
    return true;
  });
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(Boxes(), QStringList({"Process Error"}));
}

TEST_F(BatchTest, AnEmptyBatchShowsZeroTotalsAndEnds) {
  frmProgress->Memo->setPlainText("old log");
  frmProgress->LabTotTotal->setText("12:34");
  Run({});
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(frmProgress->LabTotTotal->text(), "00:00");
  EXPECT_EQ(frmProgress->LabTotSoFar->text(), "00:00");
  EXPECT_EQ(frmProgress->Memo->toPlainText(), "");
  EXPECT_FALSE(frmProgress->isVisible());
}

TEST_F(BatchTest, CancelAndEscRaiseTheFlagAndHideAtOnce) {
  for (const char *how : {"button", "esc", "close"}) {
    SCOPED_TRACE(how);
    frmProgress->ShowCentred();
    Tools->Cancelled = false;
    if (QString(how) == "button")
      frmProgress->ButCancel->click();
    else if (QString(how) == "esc") {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(frmProgress, &esc);
    } else
      frmProgress->close();
    EXPECT_TRUE(Tools->Cancelled);
    EXPECT_FALSE(frmProgress->isVisible());
  }
}

TEST_F(BatchTest, BarsCountBytesPastTheIntRange) {
  // Fifty five-minute songs: 2.6 GB of PCM.
  const qint64 total = 50LL * 300 * 176400;
  frmProgress->PBTotal->SetMaxBytes(total);
  Tools->ShowProgress(0, total / 2);
  EXPECT_EQ(frmProgress->LabTotSoFar->text(), "125:00");
  EXPECT_NEAR(double(frmProgress->PBTotal->value()) / frmProgress->PBTotal->maximum(), 0.5, 1e-6);
  Tools->ShowProgress(0, total + 1);
  EXPECT_EQ(frmProgress->PBTotal->value(), frmProgress->PBTotal->maximum());
}

} // namespace
