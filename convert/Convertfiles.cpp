#include "convert/Convertfiles.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "audio/PreviewButton.h"
#include "audio/Sndtools.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Prompts.h"

namespace {
enum { ColTrack, ColLength, ColBytes };
} // namespace

TfrmConvertFiles::TfrmConvertFiles(QWidget *parent, const QString &caption,
                                   const QString &filter, const TLayout &layout)
    : QDialog(parent), filter_(filter) {
  setWindowTitle(caption);
  setFixedSize(514, 409);
  setFont(FormFont());

  GroupBox2 = new QGroupBox("What to Convert", this);
  GroupBox2->setGeometry(8, 8, 500, layout.groupHeight);
  Label2 = new QLabel("Add the Files you want to convert...", GroupBox2);
  Label2->setGeometry(8, 18, 297, 17);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop); // centred, its descenders fall under the list

  FileList = new QTreeWidget(GroupBox2);
  FileList->setGeometry(8, 32, 484, layout.listHeight);
  FileList->setColumnCount(3);
  FileList->setHeaderLabels({"Track", "Length", ""});
  FileList->setColumnWidth(ColTrack, 360);
  FileList->setColumnWidth(ColLength, 96);
  FileList->setColumnHidden(ColBytes, true);
  FileList->setRootIsDecorated(false);
  FileList->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(FileList, &QTreeWidget::itemSelectionChanged, this, &TfrmConvertFiles::FileListClick);

  ButPreview = new TPreviewButton("Preview Selected File", GroupBox2);
  ButPreview->setGeometry(344, layout.buttonsTop, 145, 25);
  ButPreview->setEnabled(false);
  connect(ButPreview, &QPushButton::clicked, this, &TfrmConvertFiles::ButPreviewClick);
  Button3 = new QPushButton("Add Files to Convert", GroupBox2);
  Button3->setGeometry(8, layout.buttonsTop, layout.addWidth, 25);
  connect(Button3, &QPushButton::clicked, this, &TfrmConvertFiles::Button3Click);

  Button1 = new QPushButton("Convert Files Now", this);
  Button1->setGeometry(layout.convertLeft, 376, 113, 25);
  connect(Button1, &QPushButton::clicked, this, &TfrmConvertFiles::Button1Click);
  Button2 = new QPushButton("Cancel", this);
  Button2->setGeometry(layout.cancelLeft, 376, 75, 25);
  connect(Button2, &QPushButton::clicked, this, &TfrmConvertFiles::Button2Click);
  for (QPushButton *b : std::initializer_list<QPushButton *>{ButPreview, Button3, Button1, Button2})
    b->setAutoDefault(false);
}

void TfrmConvertFiles::AddFiles(const QStringList &paths) {
  for (const QString &path : paths) {
    const qint64 length = Tools->GetFileLength(path);
    auto *item = new QTreeWidgetItem(FileList);
    item->setText(ColTrack, path);
    item->setText(ColLength, Tools->LengthText(length));
    item->setText(ColBytes, QString::number(length));
  }
}

void TfrmConvertFiles::Button3Click() {
  const QStringList paths = Prompts().OpenFiles(this, "Open", filter_, QString());
  if (!paths.isEmpty())
    AddFiles(paths);
}

void TfrmConvertFiles::FileListClick() {
  ButPreview->setEnabled(!FileList->selectedItems().isEmpty());
}

void TfrmConvertFiles::ButPreviewClick() {
  ButPreview->Toggle(FileList, [](const QString &path) {
    Tools->PlayFile(path, QFileInfo(path).fileName());
  });
}

void TfrmConvertFiles::Button1Click() {
  for (int i = 0; i < FileList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *item = FileList->topLevelItem(i);
    AddJob(item->text(ColTrack), item->text(ColBytes).toLongLong());
  }
  // Control comes back here only when the batch has ended.
  hide();
  RunJobs();
  close();
}

void TfrmConvertFiles::Button2Click() { close(); }

void TfrmConvertFiles::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  FileList->clear();
}

void TfrmConvertFiles::closeEvent(QCloseEvent *e) {
  setResult(QDialog::Rejected);
  QDialog::closeEvent(e);
}
