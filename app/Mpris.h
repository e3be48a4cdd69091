#pragma once
// The desktop's media controls wired to the player: the bus service asks,
// the engine and the main window's transport and queue answer, so a media
// key does exactly what the picture button does.
#include <QDBusConnection>

#include "platform/audio/AudioLib.h"
#include "platform/desktop/MprisService.h"

class TMprisBridge : public QObject, public TMprisPlayer {
  Q_OBJECT
public:
  // Needs Tools and frmMain. Stays off the bus (and idle) when there is none
  // or the name is taken.
  explicit TMprisBridge(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                        QObject *parent = nullptr);
  bool Registered() const { return service_.Registered(); }

  Status PlaybackStatus() override;
  TTrack Track() override;
  qint64 PositionUs() override;
  double Volume() override;
  void SetVolume(double volume) override;
  bool CanGoNext() override;
  bool CanGoPrevious() override;
  bool CanPlay() override;
  bool CanPause() override;
  bool CanSeek() override;
  bool Shuffle() override;
  void SetShuffle(bool on) override;
  Loop LoopStatus() override;
  void SetLoopStatus(Loop loop) override;
  void Raise() override;
  void Quit() override;
  void Play() override;
  void Pause() override;
  void Stop() override;
  void Next() override;
  void Previous() override;
  void SeekTo(qint64 positionUs) override;
  QString WhyUnplayable(const QString &fileName) override;
  void OpenFile(const QString &fileName) override;

private:
  void SongStarted(const QString &fileName, const QString &caption);
  TMprisService service_;
  // The song PlayFile started last, and the stream that plays it: another
  // stream (a CD preview) has no song to show.
  AudioLib::Handle trackStream_ = 0;
  TTrack track_;
  quint64 starts_ = 0;
};
