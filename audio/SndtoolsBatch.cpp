// The batch protocol shared by every job kind, and the progress window's display.
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>

#include "audio/Progress.h"
#include "audio/Sndtools.h"

QString TTools::BytesToTime(qint64 bytes) {
  return TimeText(double(bytes / AudioLib::BytesPerSecond)); // whole seconds
}

QString TTools::LengthText(qint64 bytes) {
  const qint64 seconds = bytes / AudioLib::BytesPerSecond;
  return QString::number(seconds / 60) + " Min, " + QString::number(seconds % 60) + " Sec";
}

void TTools::ShowProgress(qint64 current, qint64 overall) {
  frmProgress->LabCurSoFar->setText(BytesToTime(current));
  frmProgress->LabTotSoFar->setText(BytesToTime(overall));
  frmProgress->PBCurrent->SetBytes(current);
  frmProgress->PBTotal->SetBytes(overall);
}

void TTools::Log(const QString &line) {
  BatchLog.Add(line);
  frmProgress->AddLine(line);
}

void TTools::Log(const QStringList &lines) {
  for (const QString &line : lines)
    Log(line);
}

void TTools::PumpMessages() { QCoreApplication::processEvents(); }

void TTools::BlockDone(qint64 current, qint64 overall) {
  const bool first = !pumped_.isValid();
  if (first || shown_.elapsed() >= ShowMs) {
    ShowProgress(current, overall);
    shown_.start();
  }
  if (first || pumped_.elapsed() >= PumpMs) {
    PumpMessages();
    pumped_.start();
  }
}

void TTools::RunJobs(const QString &caption) {
  RunBatch(caption, [this](const aWriteJob &j) { return WriteJob(j); });
}

void TTools::RunBatch(const QString &caption,
                      const std::function<bool(const aWriteJob &)> &job) {
  // The list is empty from here on, also if a job throws.
  std::vector<aWriteJob> batch;
  batch.swap(Jobs);
  JobsTotal = 0;
  for (const aWriteJob &j : batch)
    JobsTotal += j.Length;
  JobsDone = 0;
  BeginBatch(caption, JobsTotal);
  for (const aWriteJob &j : batch) {
    BeginRecord(j.Length);
    if (!job(j) || Cancelled)
      break;
  }
  EndBatch();
}

void TTools::BeginBatch(const QString &caption, qint64 total) {
  Cancelled = false;
  frmProgress->setWindowTitle(caption);
  BatchLog.Clear();
  frmProgress->Memo->clear();
  frmProgress->PBTotal->SetMaxBytes(total);
  frmProgress->LabTotSoFar->setText("00:00");
  frmProgress->LabTotTotal->setText(BytesToTime(total));
  frmProgress->ShowCentred();
}

void TTools::BeginRecord(qint64 length) {
  frmProgress->LabCurSoFar->setText("00:00");
  frmProgress->LabCurTotal->setText(BytesToTime(length));
}

void TTools::EndBatch() {
  frmProgress->hide();
  emit BatchEnded();
}

qint64 TTools::BeginJob(const QString &headerLine, AudioLib::Handle stream,
                       const QString &source, const QString &dest) {
  const qint64 length = stream ? qMax<qint64>(0, AudioLib::ChannelLengthBytes(stream)) : 0;
  frmProgress->PBCurrent->SetMaxBytes(length);
  frmProgress->LabCurTotal->setText(BytesToTime(length));
  Log({headerLine, " Source: " + source, " Destination: " + dest});
  pumped_.invalidate(); // the first block shows and pumps at once
  if (stream)
    return length;
  ReportError(TWriteError::SourceFile);
  return -1;
}

void TTools::EndJob(const QString &completionLine, qint64 batchDone) {
  Log({completionLine, ""});
  ShowProgress(0, batchDone);
}
