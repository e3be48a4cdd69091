#pragma once
// The audio engine: plays one song at a time and drives the display.
#include <QObject>
#include <QString>

class TTools : public QObject {
  Q_OBJECT
public:
  explicit TTools(QObject *parent = nullptr);
  ~TTools() override;

  bool Cancelled = false;

  void PlayFile(const QString &fileName, const QString &displayName);
  bool Play();
  void Pause();
  void Stop();
  void StepBack();
  void StepForward();
  void SeekTo(qint64 bytePos);
  void SetVolume(int volume); // 0..100
  int GetVolume();            // 0..100
  bool IsPlaying();
  void UpdatePosition();
  void UpdateLevelMeters();
  void ResetMeters();
};

extern TTools *Tools;
