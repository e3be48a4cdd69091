#include "platform/desktop/MprisService.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QUrl>

#include "platform/base/FileExists.h"
#include "platform/base/NativePath.h"
#include "platform/ui/Prompts.h"

namespace {
constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
// By TMprisPlayer::Loop.
const char *const kLoopNames[] = {"None", "Track", "Playlist"};

QString FileUrl(const QString &path) {
  return "file://" + QString::fromLatin1(NativePath(path).toPercentEncoding("/!$&'()*+,;=:@"));
}
} // namespace

class TMprisRootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ CanQuit)
  Q_PROPERTY(bool CanRaise READ CanRaise)
  Q_PROPERTY(bool HasTrackList READ HasTrackList)
  Q_PROPERTY(QString Identity READ Identity)
  Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
  explicit TMprisRootAdaptor(TMprisService *s) : QDBusAbstractAdaptor(s), s_(s) {}
  bool CanQuit() const { return true; }
  bool CanRaise() const { return true; }
  bool HasTrackList() const { return false; }
  QString Identity() const { return s_->Identity().identity; }
  QString DesktopEntry() const { return s_->Identity().name; }
  QStringList SupportedUriSchemes() const { return {"file"}; }
  QStringList SupportedMimeTypes() const { return s_->Identity().mimeTypes; }

public slots:
  void Raise() { s_->Later([p = &s_->Player()] { p->Raise(); }); }
  void Quit() { s_->Later([p = &s_->Player()] { p->Quit(); }); }

private:
  TMprisService *s_;
};

class TMprisPlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
  Q_PROPERTY(double Rate READ Rate WRITE SetRate)
  Q_PROPERTY(QVariantMap Metadata READ Metadata)
  Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
  Q_PROPERTY(qlonglong Position READ Position)
  Q_PROPERTY(double MinimumRate READ Rate)
  Q_PROPERTY(double MaximumRate READ Rate)
  Q_PROPERTY(bool CanGoNext READ CanGoNext)
  Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
  Q_PROPERTY(bool CanPlay READ CanPlay)
  Q_PROPERTY(bool CanPause READ CanPause)
  Q_PROPERTY(bool CanSeek READ CanSeek)
  Q_PROPERTY(bool CanControl READ CanControl)
  Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
  Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
public:
  explicit TMprisPlayerAdaptor(TMprisService *s) : QDBusAbstractAdaptor(s), s_(s) {}
  QString PlaybackStatus() { return s_->StatusText(); }
  // One speed only: a client's rate is ignored.
  double Rate() const { return 1.0; }
  void SetRate(double) {}
  QVariantMap Metadata() { return s_->Metadata(); }
  double Volume() { return P().Volume(); }
  void SetVolume(double volume) {
    P().SetVolume(volume);
    s_->Refresh();
  }
  qlonglong Position() { return P().PositionUs(); }
  bool CanGoNext() { return P().CanGoNext(); }
  bool CanGoPrevious() { return P().CanGoPrevious(); }
  bool CanPlay() { return P().CanPlay(); }
  bool CanPause() { return P().CanPause(); }
  bool CanSeek() { return P().CanSeek(); }
  bool CanControl() const { return true; }
  bool Shuffle() { return P().Shuffle(); }
  void SetShuffle(bool on) {
    P().SetShuffle(on);
    s_->Refresh();
  }
  QString LoopStatus() { return kLoopNames[P().LoopStatus()]; }
  // A name the protocol does not know changes nothing.
  void SetLoopStatus(const QString &name) {
    for (int loop = 0; loop < 3; ++loop)
      if (name == kLoopNames[loop])
        P().SetLoopStatus(TMprisPlayer::Loop(loop));
    s_->Refresh();
  }

public slots:
  void Next() { Command(&TMprisPlayer::Next); }
  void Previous() { Command(&TMprisPlayer::Previous); }
  void Pause() { Command(&TMprisPlayer::Pause); }
  void PlayPause() {
    Command(P().PlaybackStatus() == TMprisPlayer::Playing ? &TMprisPlayer::Pause : &TMprisPlayer::Play);
  }
  void Stop() { Command(&TMprisPlayer::Stop); }
  void Play() { Command(&TMprisPlayer::Play); }
  void Seek(qlonglong offset) { s_->Seek(offset); }
  void SetPosition(const QDBusObjectPath &trackId, qlonglong position) {
    s_->SetPosition(trackId.path(), position);
  }
  void OpenUri(const QString &uri) { s_->OpenUri(uri); }

signals:
  void Seeked(qlonglong position);

private:
  TMprisPlayer &P() { return s_->Player(); }
  void Command(void (TMprisPlayer::*command)()) {
    s_->Later([p = &P(), command] { (p->*command)(); });
  }
  TMprisService *s_;
};

TMprisService::TMprisService(TMprisPlayer &player, TIdentity identity, QObject *parent)
    : QObject(parent), player_(player), identity_(std::move(identity)),
      bus_(QString()) {
  new TMprisRootAdaptor(this);
  playerAdaptor_ = new TMprisPlayerAdaptor(this);
}

TMprisService::~TMprisService() {
  if (!registered_)
    return;
  bus_.unregisterService(BusName());
  bus_.unregisterObject(ObjectPath);
}

QString TMprisService::BusName() const { return "org.mpris.MediaPlayer2." + identity_.name; }

bool TMprisService::Register(const QDBusConnection &bus) {
  if (registered_ || !bus.isConnected())
    return false;
  QDBusConnection b = bus;
  // The object first, so a client that sees the name appear finds it served.
  if (!b.registerObject(ObjectPath, this))
    return false;
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
      b.interface()->registerService(BusName(), QDBusConnectionInterface::DontQueueService,
                                     QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
    b.unregisterObject(ObjectPath);
    return false;
  }
  bus_ = b;
  registered_ = true;
  sent_ = ChangingProperties();
  return true;
}

QString TMprisService::StatusText() {
  switch (player_.PlaybackStatus()) {
  case TMprisPlayer::Playing:
    return "Playing";
  case TMprisPlayer::Paused:
    return "Paused";
  case TMprisPlayer::Stopped:
    break;
  }
  return "Stopped";
}

QVariantMap TMprisService::Metadata() {
  const TMprisPlayer::TTrack t = player_.Track();
  if (t.id.isEmpty())
    return {};
  QVariantMap m{{"mpris:trackid", QVariant::fromValue(QDBusObjectPath(t.id))},
                {"mpris:length", QVariant::fromValue(qlonglong(t.lengthUs))},
                {"xesam:title", t.title},
                {"xesam:url", FileUrl(t.fileName)}};
  // Only what is known: an empty field tells a client nothing.
  if (!t.artist.isEmpty())
    m.insert("xesam:artist", QStringList{t.artist});
  if (!t.album.isEmpty())
    m.insert("xesam:album", t.album);
  if (!t.albumArtist.isEmpty())
    m.insert("xesam:albumArtist", QStringList{t.albumArtist});
  if (t.trackNumber > 0)
    m.insert("xesam:trackNumber", t.trackNumber);
  if (!t.artFile.isEmpty())
    m.insert("mpris:artUrl", FileUrl(t.artFile));
  return m;
}

// Position and the constant properties never announce a change.
QVariantMap TMprisService::ChangingProperties() {
  return {{"PlaybackStatus", StatusText()},  {"Metadata", Metadata()},
          {"Volume", player_.Volume()},      {"CanGoNext", player_.CanGoNext()},
          {"CanGoPrevious", player_.CanGoPrevious()}, {"CanPlay", player_.CanPlay()},
          {"CanPause", player_.CanPause()},  {"CanSeek", player_.CanSeek()},
          {"Shuffle", player_.Shuffle()},    {"LoopStatus", kLoopNames[player_.LoopStatus()]}};
}

void TMprisService::Refresh() {
  if (!registered_)
    return;
  const QVariantMap now = ChangingProperties();
  QVariantMap changed;
  for (auto it = now.cbegin(); it != now.cend(); ++it)
    if (sent_.value(it.key()) != it.value())
      changed.insert(it.key(), it.value());
  if (changed.isEmpty())
    return;
  sent_ = now;
  QDBusMessage signal = QDBusMessage::createSignal(ObjectPath, "org.freedesktop.DBus.Properties",
                                                   "PropertiesChanged");
  signal << QString(kPlayerInterface) << changed << QStringList();
  bus_.send(signal);
}

void TMprisService::EmitSeeked() { emit playerAdaptor_->Seeked(player_.PositionUs()); }

void TMprisService::Seek(qint64 offsetUs) {
  const TMprisPlayer::TTrack t = player_.Track();
  if (t.id.isEmpty() || !player_.CanSeek())
    return;
  const qint64 position = player_.PositionUs();
  // Compared as a distance, so no offset a client sends can overflow.
  if (offsetUs >= t.lengthUs - position) {
    Later([this] { player_.Next(); });
    return;
  }
  player_.SeekTo(qMax<qint64>(0, position + offsetUs));
}

void TMprisService::SetPosition(const QString &trackId, qint64 positionUs) {
  const TMprisPlayer::TTrack t = player_.Track();
  // A position for a song no longer open is stale.
  if (t.id.isEmpty() || trackId != t.id || !player_.CanSeek())
    return;
  if (positionUs < 0 || positionUs >= t.lengthUs)
    return;
  player_.SeekTo(positionUs);
}

void TMprisService::OpenUri(const QString &uri) {
  const QUrl url(uri);
  // The path's bytes as the URI spells them: a name that is no UTF-8 comes
  // percent-encoded byte by byte, which toLocalFile() would not keep.
  const QString fileName =
      PathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
  QString refused;
  if (!url.isLocalFile())
    refused = "Only file URIs can be opened: " + uri;
  else if (!FileExists(fileName))
    refused = "No such file: " + fileName;
  else
    refused = player_.WhyUnplayable(fileName);
  if (refused.isEmpty())
    Later([this, fileName] { player_.OpenFile(fileName); });
  else if (calledFromDBus())
    sendErrorReply(QDBusError::InvalidArgs, refused);
}

void TMprisService::Later(std::function<void()> command) {
  QMetaObject::invokeMethod(
      this,
      [this, command = std::move(command)] {
        const TUnattendedPrompts unattended;
        command();
        Refresh();
      },
      Qt::QueuedConnection);
}

#include "MprisService.moc"
