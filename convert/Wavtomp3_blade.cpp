#include "convert/Wavtomp3_blade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <tuple>

#include "audio/Sndtools.h"
#include "library/Playlist.h"
#include "platform/base/FileNames.h"
#include "settings/Mp3Controls.h"

TfrmWavToMp3::TfrmWavToMp3(QWidget *parent)
    : TfrmConvertFiles(parent, "Convert Wav Files To MP3 Files", "Wav Files (*.wav)",
                       {305, 233, 272, 137, 304, 424}) {
  GroupBox3 = new QGroupBox("Conversion Settings", this);
  GroupBox3->setGeometry(8, 320, 497, 49);
  const TMp3Places places{
      {11, 24, 38, 17}, {51, 20, 97, 24}, {176, 24, 97, 17}, {312, 24, 65, 17}, {416, 24, 57, 17}};
  std::tie(ComboBitrate, CheckCRC, CheckOriginal, CheckPrivate) = NewMp3Controls(GroupBox3, places).Parts();
  Mp3Controls().Show(ListMgr->Mp3);
}

TMp3Controls TfrmWavToMp3::Mp3Controls() const {
  return {ComboBitrate, CheckCRC, CheckOriginal, CheckPrivate};
}

void TfrmWavToMp3::AddJob(const QString &source, qint64 length) {
  // The choice whole, as the ripper hands its own over: nothing of it is left behind.
  Tools->AddFileJob(source, ChangeFileExt(source, ".mp3"), length, "WAV", TOutputFormat::Mp3,
                    {Mp3Controls().Read(ListMgr->Mp3)});
}

void TfrmWavToMp3::RunJobs() { Tools->RunWavToMp3Jobs(); }
