#include "audio/Sndtools.h"

TTools *Tools = nullptr;

TTools::TTools(QObject *parent) : QObject(parent) { Tools = this; }
TTools::~TTools() {
  if (Tools == this)
    Tools = nullptr;
}
void TTools::PlayFile(const QString &, const QString &) {}
bool TTools::Play() { return false; }
void TTools::Pause() {}
void TTools::Stop() {}
void TTools::StepBack() {}
void TTools::StepForward() {}
void TTools::SeekTo(qint64) {}
void TTools::SetVolume(int) {}
int TTools::GetVolume() { return 100; }
bool TTools::IsPlaying() { return false; }
void TTools::UpdatePosition() {}
void TTools::UpdateLevelMeters() {}
void TTools::ResetMeters() {}
