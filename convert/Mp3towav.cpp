#include "convert/Mp3towav.h"

#include "audio/Sndtools.h"
#include "platform/base/FileNames.h"

TfrmMp3ToWav::TfrmMp3ToWav(QWidget *parent)
    : TfrmConvertFiles(parent, "Convert MP3 Files to Wav Files", "MP3 Files (*.mp3)",
                       {361, 289, 328, 131, 312, 432}) {}

void TfrmMp3ToWav::AddJob(const QString &source, qint64 length) {
  Tools->AddMp3ToWavJob(source, ChangeFileExt(source, ".wav"), length);
}

void TfrmMp3ToWav::RunJobs() { Tools->RunMp3ToWavJobs(); }
