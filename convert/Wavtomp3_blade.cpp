#include "convert/Wavtomp3_blade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include "app/Controls.h"
#include "audio/Sndtools.h"
#include "library/Playlist.h"

TfrmWavToMp3::TfrmWavToMp3(QWidget *parent)
    : TfrmConvertFiles(parent, "Convert Wav Files To MP3 Files", "Wav Files (*.wav)",
                       {305, 233, 272, 137, 304, 424}) {
  GroupBox3 = new QGroupBox("Conversion Settings", this);
  GroupBox3->setGeometry(8, 320, 497, 49);
  (new QLabel("Bitrate:", GroupBox3))->setGeometry(11, 24, 38, 17);
  ComboBitrate = new QComboBox(GroupBox3);
  ComboBitrate->setGeometry(51, 20, 97, 24);
  FillBitRateBox(ComboBitrate);
  SelectBitRate(ComboBitrate, ListMgr->BitRateText);
  CheckCRC = new QCheckBox("CRC Checksum", GroupBox3);
  CheckCRC->setGeometry(176, 24, 97, 17);
  CheckCRC->setChecked(ListMgr->Mp3Crc);
  CheckOriginal = new QCheckBox("Original", GroupBox3);
  CheckOriginal->setGeometry(312, 24, 65, 17);
  CheckOriginal->setChecked(ListMgr->Mp3Original);
  CheckPrivate = new QCheckBox("Private", GroupBox3);
  CheckPrivate->setGeometry(416, 24, 57, 17);
  CheckPrivate->setChecked(ListMgr->Mp3Private);
}

void TfrmWavToMp3::AddJob(const QString &source, qint64 length) {
  Tools->AddWavToMp3Job(source, ChangeFileExt(source, ".mp3"), length,
                        ComboBitrate->currentText().toInt(), CheckCRC->isChecked(),
                        CheckOriginal->isChecked(), CheckPrivate->isChecked());
}

void TfrmWavToMp3::RunJobs() { Tools->RunWavToMp3Jobs(); }
