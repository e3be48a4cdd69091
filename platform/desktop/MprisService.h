#pragma once
// The desktop's media controls (media keys, sound menus, playerctl): the MPRIS2
// interfaces org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player at
// /org/mpris/MediaPlayer2 on a D-Bus connection, under the name
// org.mpris.MediaPlayer2.<name>.
//
// The service knows the protocol (property names and types, the rules of
// Seek, SetPosition and OpenUri, PropertiesChanged); the player it serves is
// reached only through TMprisPlayer. Times are microseconds.
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class TMprisPlayer {
public:
  enum Status { Stopped, Playing, Paused };
  // The song the player has open; an empty id when there is none.
  struct TTrack {
    QString id; // a D-Bus object path naming this entry
    QString title;
    QString fileName; // full path
    qint64 lengthUs = 0;
    // What the song's tags or library record say; empty or 0 where nothing.
    QString artist, album, albumArtist;
    int trackNumber = 0;
    QString artFile; // a picture of the song's cover, a local file
  };
  // How the player goes on at the end: LoopStatus "None", "Track", "Playlist".
  enum Loop { LoopNone, LoopTrack, LoopPlaylist };

  virtual ~TMprisPlayer() = default;
  virtual Status PlaybackStatus() = 0;
  virtual TTrack Track() = 0;
  virtual qint64 PositionUs() = 0;
  virtual double Volume() = 0; // 0..1
  // Any value a client sends: one outside 0..1 goes to the nearer end, a NaN
  // changes nothing.
  virtual void SetVolume(double volume) = 0;
  virtual bool CanGoNext() = 0;
  virtual bool CanGoPrevious() = 0;
  virtual bool CanPlay() = 0;
  virtual bool CanPause() = 0;
  virtual bool CanSeek() = 0;
  virtual bool Shuffle() = 0;
  virtual void SetShuffle(bool on) = 0;
  virtual Loop LoopStatus() = 0;
  virtual void SetLoopStatus(Loop loop) = 0;

  virtual void Raise() = 0;
  virtual void Quit() = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;
  virtual void Next() = 0;
  virtual void Previous() = 0;
  // Within the open song (0 <= positionUs < its length). The player tells
  // every jump of its position, this one too, through EmitSeeked.
  virtual void SeekTo(qint64 positionUs) = 0;
  // Why an existing file cannot be played (it is no audio the player
  // decodes); empty when it can. Asked while the caller waits for the reply.
  virtual QString WhyUnplayable(const QString &fileName) = 0;
  // An existing local file: queue it and play it now.
  virtual void OpenFile(const QString &fileName) = 0;
};

class TMprisPlayerAdaptor;

// A call is delivered with its context to the object the adaptors belong to:
// this service, which so answers a refused call with an error.
class TMprisService : public QObject, protected QDBusContext {
  Q_OBJECT
public:
  struct TIdentity {
    QString name;     // the bus name's last part, and the desktop entry
    QString identity; // the player's name as the user sees it
    QStringList mimeTypes;
  };
  static constexpr const char *ObjectPath = "/org/mpris/MediaPlayer2";

  TMprisService(TMprisPlayer &player, TIdentity identity, QObject *parent = nullptr);
  ~TMprisService() override;

  // Serves the object and owns the name on the bus. False, with nothing left
  // on the bus, when it is not connected or another process owns the name.
  bool Register(const QDBusConnection &bus);
  bool Registered() const { return registered_; }
  QString BusName() const;

  // Tells the bus what changed since it last heard: one PropertiesChanged
  // with exactly the properties whose values differ, nothing when none did.
  void Refresh();
  // Tells the bus the position jumped, to where it now is.
  void EmitSeeked();

  // --- what the adaptors serve ---
  TMprisPlayer &Player() { return player_; }
  const TIdentity &Identity() const { return identity_; }
  QString StatusText();
  QVariantMap Metadata();
  void Seek(qint64 offsetUs);
  void SetPosition(const QString &trackId, qint64 positionUs);
  // A file that is not local, does not exist or cannot be played is refused
  // with an error reply.
  void OpenUri(const QString &uri);
  // Runs a command once the method call has been answered. Nobody at the
  // screen asked for it: what goes wrong is told on standard error, never in
  // a message box (TUnattendedPrompts).
  void Later(std::function<void()> command);

private:
  QVariantMap ChangingProperties();
  TMprisPlayer &player_;
  TIdentity identity_;
  TMprisPlayerAdaptor *playerAdaptor_;
  QDBusConnection bus_;
  bool registered_ = false;
  QVariantMap sent_; // the changing properties as the bus last heard them
};
