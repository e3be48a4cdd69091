#pragma once
// What the two converter dialogs share: the list of files to convert with
// their decoded lengths, the file picker, the preview button and "Convert
// Files Now", which queues one job per listed file with the engine, hides the
// dialog, runs the batch and closes the dialog.
#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TPreviewButton;

class TfrmConvertFiles : public QDialog {
  Q_OBJECT
public:
  // Where the two dialogs differ in their shared controls.
  struct TLayout {
    int groupHeight, listHeight, buttonsTop, addWidth, convertLeft, cancelLeft;
  };
  // filter: the picker's, e.g. "MP3 Files (*.mp3)".
  TfrmConvertFiles(QWidget *parent, const QString &caption, const QString &filter,
                   const TLayout &layout);

  QGroupBox *GroupBox2;
  QLabel *Label2;
  // Columns: the full path, the length as "m Min, s Sec", and hidden, the
  // length in bytes that the conversion reads back.
  QTreeWidget *FileList;
  TPreviewButton *ButPreview;
  QPushButton *Button3, *Button1, *Button2;

  // Appends one row per path in the order given; duplicates are listed again.
  void AddFiles(const QStringList &paths);
  void FileListClick();
  void ButPreviewClick();
  void Button1Click();
  void Button2Click();
  void Button3Click();

protected:
  // Queues the job of one listed file with the engine.
  virtual void AddJob(const QString &source, qint64 length) = 0;
  virtual void RunJobs() = 0;
  void showEvent(QShowEvent *e) override;
  void closeEvent(QCloseEvent *e) override;

private:
  QString filter_;
};
