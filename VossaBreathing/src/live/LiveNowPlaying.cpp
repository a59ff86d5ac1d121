#include <VossaBreathing/LiveNowPlaying.h>

#include <Foundation/Logger.h>
#include <Platform/RuntimeFolder.h>
#include <VossaIdentity.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

namespace vossa::breathing {

namespace {
namespace VOSSA_FILE {

const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString kStopped = QStringLiteral("Stopped");

// Longer than any session; keeps microseconds far inside 64 bits.
constexpr double kLongestSeconds = 1e9;

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Seconds from outside, made safe for arithmetic: NaN, infinities and negatives count as 0.
double seconds(double value) {
  if (!std::isfinite(value) || value <= 0) return 0;
  return std::min(value, kLongestSeconds);
}

qlonglong microseconds(double value) { return static_cast<qlonglong>(std::llround(seconds(value) * 1e6)); }

// The methods each interface offers and the arguments they take.
const std::map<QString, QString>& playerMethods() {
  static const std::map<QString, QString> methods = {
      {QStringLiteral("Next"), QString()},      {QStringLiteral("Previous"), QString()},
      {QStringLiteral("Pause"), QString()},     {QStringLiteral("PlayPause"), QString()},
      {QStringLiteral("Stop"), QString()},      {QStringLiteral("Play"), QString()},
      {QStringLiteral("Seek"), QStringLiteral("x")}, {QStringLiteral("SetPosition"), QStringLiteral("ox")},
      {QStringLiteral("OpenUri"), QStringLiteral("s")},
  };
  return methods;
}

const std::map<QString, QString>& rootMethods() {
  static const std::map<QString, QString> methods = {{QStringLiteral("Raise"), QString()},
                                                     {QStringLiteral("Quit"), QString()}};
  return methods;
}

const char* const kIntrospection = R"(  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek">
      <arg name="Offset" type="x" direction="in"/>
    </method>
    <method name="SetPosition">
      <arg name="TrackId" type="o" direction="in"/>
      <arg name="Position" type="x" direction="in"/>
    </method>
    <method name="OpenUri">
      <arg name="Uri" type="s" direction="in"/>
    </method>
    <signal name="Seeked">
      <arg name="Position" type="x"/>
    </signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Position" type="x" access="read">
      <annotation name="org.freedesktop.DBus.Property.EmitsChangedSignal" value="false"/>
    </property>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
)";

}  // namespace VOSSA_FILE
}  // namespace

class MprisObject;

struct LiveNowPlaying::Impl {
  Impl(LiveNowPlaying& self, MainExecutor& executor, std::optional<QImage> artwork)
      : self(self),
        executor(executor),
        artwork(std::move(artwork)),
        log(std::string(identity::identifierPrefix), "Audio"),
        bus(QDBusConnection::sessionBus()) {}

  bool publish();
  void withdraw();
  void update(const NowPlayingInfo& info);
  void clear();
  void deliver(RemoteCommand command);
  std::optional<QString> artworkURL();
  QVariantMap makeMetadata();
  double positionAt(TimeInterval now) const;
  QVariantMap properties(const QString& interface) const;
  void propertiesChanged(const QVariantMap& changed);
  void logFailureOnce(const std::string& why);

  LiveNowPlaying& self;
  MainExecutor& executor;
  std::optional<QImage> artwork;
  bool artworkTried = false;
  std::optional<QString> artURL;
  Logger log;
  QDBusConnection bus;
  std::unique_ptr<MprisObject> object;
  bool published = false;
  bool failureLogged = false;
  std::uint64_t publication = 0;  // counts publications; names the track and ties commands to one
  NowPlayingInfo info;            // the last update, its numbers made safe
  TimeInterval anchor = 0;        // when it came
  QString status = VOSSA_FILE::kStopped;
  QVariantMap metadata;
  LifetimeToken alive;
};

// The object on the bus; it answers every call itself, so each reply (and error) is ours.
class MprisObject final : public QDBusVirtualObject {
 public:
  explicit MprisObject(LiveNowPlaying::Impl& owner) : owner_(owner) {}

  QString introspect(const QString&) const override { return QString::fromLatin1(VOSSA_FILE::kIntrospection); }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    const QString interface = message.interface();
    const QString member = message.member();
    const QString signature = message.signature();
    auto answer = [&](const QDBusMessage& reply) {
      connection.send(reply);
      return true;
    };
    auto fail = [&](QDBusError::ErrorType type, const QString& text) {
      return answer(message.createErrorReply(type, text));
    };
    auto wrongArguments = [&] {
      return fail(QDBusError::InvalidArgs,
                  QStringLiteral("%1 does not take the arguments \"%2\"").arg(member, signature));
    };

    if (interface == VOSSA_FILE::kIntrospectableInterface && member == QLatin1String("Introspect")) {
      if (!signature.isEmpty()) return wrongArguments();
      QString xml = QStringLiteral(
          "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
          " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n"
          "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
          "    <method name=\"Introspect\"><arg name=\"xml\" type=\"s\" direction=\"out\"/></method>\n"
          "  </interface>\n"
          "  <interface name=\"org.freedesktop.DBus.Properties\">\n"
          "    <method name=\"Get\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
          "<arg type=\"v\" direction=\"out\"/></method>\n"
          "    <method name=\"GetAll\"><arg type=\"s\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"out\"/></method>\n"
          "    <method name=\"Set\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
          "<arg type=\"v\" direction=\"in\"/></method>\n"
          "    <signal name=\"PropertiesChanged\"><arg type=\"s\"/><arg type=\"a{sv}\"/><arg type=\"as\"/></signal>\n"
          "  </interface>\n");
      xml += QString::fromLatin1(VOSSA_FILE::kIntrospection);
      xml += QStringLiteral("</node>\n");
      return answer(message.createReply(xml));
    }

    if (interface == VOSSA_FILE::kPropertiesInterface) return properties(message, member, signature, answer, fail, wrongArguments);

    // A call may leave the interface out; the member then names the method.
    const bool player = interface == VOSSA_FILE::kPlayerInterface || (interface.isEmpty() && VOSSA_FILE::playerMethods().count(member));
    const bool root = interface == VOSSA_FILE::kRootInterface || (interface.isEmpty() && VOSSA_FILE::rootMethods().count(member));
    const auto& methods = player ? VOSSA_FILE::playerMethods() : VOSSA_FILE::rootMethods();
    if (player || root) {
      const auto method = methods.find(member);
      if (method == methods.end()) {
        return fail(QDBusError::UnknownMethod, QStringLiteral("No method %1 in %2").arg(member, interface));
      }
      if (signature != method->second) return wrongArguments();
      answer(message.createReply());
      if (player && member == QLatin1String("Play")) owner_.deliver(RemoteCommand::play);
      if (player && member == QLatin1String("Pause")) owner_.deliver(RemoteCommand::pause);
      if (player && member == QLatin1String("PlayPause")) owner_.deliver(RemoteCommand::toggle);
      return true;
    }
    return fail(interface.isEmpty() ? QDBusError::UnknownMethod : QDBusError::UnknownInterface,
                QStringLiteral("No method %1 in \"%2\"").arg(member, interface));
  }

 private:
  template <class Answer, class Fail, class Wrong>
  bool properties(const QDBusMessage& message, const QString& member, const QString& signature, Answer answer,
                  Fail fail, Wrong wrongArguments) {
    const QList<QVariant> arguments = message.arguments();
    if (member == QLatin1String("Get")) {
      if (signature != QLatin1String("ss")) return wrongArguments();
      const QString interface = arguments.at(0).toString();
      const QString name = arguments.at(1).toString();
      for (const QString& candidate : {VOSSA_FILE::kRootInterface, VOSSA_FILE::kPlayerInterface}) {
        if (!interface.isEmpty() && interface != candidate) continue;
        const QVariantMap all = owner_.properties(candidate);
        if (auto it = all.find(name); it != all.end()) {
          return answer(message.createReply(QVariant::fromValue(QDBusVariant(*it))));
        }
      }
      if (!interface.isEmpty() && interface != VOSSA_FILE::kRootInterface && interface != VOSSA_FILE::kPlayerInterface) {
        return fail(QDBusError::UnknownInterface, QStringLiteral("No interface %1").arg(interface));
      }
      return fail(QDBusError::UnknownProperty, QStringLiteral("No property %1").arg(name));
    }
    if (member == QLatin1String("GetAll")) {
      if (signature != QLatin1String("s")) return wrongArguments();
      const QString interface = arguments.at(0).toString();
      if (interface == VOSSA_FILE::kRootInterface || interface == VOSSA_FILE::kPlayerInterface) {
        return answer(message.createReply(owner_.properties(interface)));
      }
      if (interface.isEmpty()) {
        QVariantMap all = owner_.properties(VOSSA_FILE::kRootInterface);
        all.insert(owner_.properties(VOSSA_FILE::kPlayerInterface));
        return answer(message.createReply(all));
      }
      return fail(QDBusError::UnknownInterface, QStringLiteral("No interface %1").arg(interface));
    }
    if (member == QLatin1String("Set")) {
      if (signature != QLatin1String("ssv")) return wrongArguments();
      const QString interface = arguments.at(0).toString();
      const QString name = arguments.at(1).toString();
      for (const QString& candidate : {VOSSA_FILE::kRootInterface, VOSSA_FILE::kPlayerInterface}) {
        if (!interface.isEmpty() && interface != candidate) continue;
        if (owner_.properties(candidate).contains(name)) {
          return fail(QDBusError::PropertyReadOnly, QStringLiteral("%1 cannot be set").arg(name));
        }
      }
      return fail(QDBusError::UnknownProperty, QStringLiteral("No property %1").arg(name));
    }
    return fail(QDBusError::UnknownMethod, QStringLiteral("No method %1 in %2").arg(member, VOSSA_FILE::kPropertiesInterface));
  }

  LiveNowPlaying::Impl& owner_;
};

bool LiveNowPlaying::Impl::publish() {
  if (!bus.isConnected()) {
    logFailureOnce("no session bus: " + bus.lastError().message().toStdString());
    return false;
  }
  object = std::make_unique<MprisObject>(*this);
  if (!bus.registerVirtualObject(VOSSA_FILE::qs(objectPath), object.get(), QDBusConnection::SingleNode)) {
    object.reset();
    logFailureOnce("the object " + std::string(objectPath) + " is taken");
    return false;
  }
  // Never queued for the name and never taking it over: another player keeps what it owns.
  if (!bus.registerService(VOSSA_FILE::qs(serviceName))) {
    bus.unregisterObject(VOSSA_FILE::qs(objectPath));
    object.reset();
    logFailureOnce("the name " + std::string(serviceName) + " belongs to another program");
    return false;
  }
  published = true;
  ++publication;
  status = VOSSA_FILE::kStopped;
  metadata.clear();
  return true;
}

void LiveNowPlaying::Impl::withdraw() {
  if (!published) return;
  published = false;
  bus.unregisterService(VOSSA_FILE::qs(serviceName));
  bus.unregisterObject(VOSSA_FILE::qs(objectPath));
  object.reset();
}

void LiveNowPlaying::Impl::logFailureOnce(const std::string& why) {
  if (failureLogged) return;
  failureLogged = true;
  log.error("Now playing isn't shown: %{public}s", why);
}

void LiveNowPlaying::Impl::update(const NowPlayingInfo& given) {
  NowPlayingInfo next = given;
  next.duration = VOSSA_FILE::seconds(given.duration);
  next.elapsed = VOSSA_FILE::seconds(given.elapsed);
  const bool fresh = !published;
  if (fresh && !publish()) return;

  const TimeInterval now = executor.now();
  const double expected = fresh ? next.elapsed : positionAt(now);
  info = next;
  anchor = now;

  QVariantMap changed;
  const QString nextStatus = info.isPlaying ? QStringLiteral("Playing") : QStringLiteral("Paused");
  if (nextStatus != status) {
    status = nextStatus;
    changed.insert(QStringLiteral("PlaybackStatus"), status);
  }
  const QVariantMap nextMetadata = makeMetadata();
  if (nextMetadata != metadata) {
    metadata = nextMetadata;
    changed.insert(QStringLiteral("Metadata"), metadata);
  }
  if (!changed.isEmpty()) propertiesChanged(changed);
  if (std::abs(info.elapsed - expected) > seekTolerance) {
    QDBusMessage seeked = QDBusMessage::createSignal(VOSSA_FILE::qs(objectPath), VOSSA_FILE::kPlayerInterface, QStringLiteral("Seeked"));
    seeked << VOSSA_FILE::microseconds(positionAt(now));
    bus.send(seeked);
  }
}

void LiveNowPlaying::Impl::clear() {
  if (!published) return;
  QVariantMap changed;
  if (status != VOSSA_FILE::kStopped) changed.insert(QStringLiteral("PlaybackStatus"), VOSSA_FILE::kStopped);
  if (!metadata.isEmpty()) changed.insert(QStringLiteral("Metadata"), QVariantMap());
  status = VOSSA_FILE::kStopped;
  metadata.clear();
  if (!changed.isEmpty()) propertiesChanged(changed);
  withdraw();
}

void LiveNowPlaying::Impl::deliver(RemoteCommand command) {
  // After the reply: the command runs from the main executor's queue, and only for the
  // publication that took the call.
  executor.post(alive, [this, command, from = publication] {
    if (!published || from != publication) return;
    auto handler = self.onCommand;  // a copy: the handler may end this object
    if (handler) handler(command);
  });
}

std::optional<QString> LiveNowPlaying::Impl::artworkURL() {
  if (!artwork || artwork->isNull()) return std::nullopt;
  if (artworkTried) return artURL;
  artworkTried = true;
  auto folder = platform::runtimeFolder();
  if (!folder) {
    log.error("Now-playing artwork not written: %{public}s", folder.error());
    return std::nullopt;
  }
  const QString path = QString::fromStdString(*folder) + QLatin1Char('/') + VOSSA_FILE::qs(artworkFileName);
  // Written beside and renamed into place, so a player never reads half a picture.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !artwork->save(&file, "PNG") || !file.commit()) {
    log.error("Now-playing artwork not written: %{public}s", file.errorString().toStdString());
    return std::nullopt;
  }
  artURL = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
  return artURL;
}

QVariantMap LiveNowPlaying::Impl::makeMetadata() {
  QVariantMap out;
  out.insert(QStringLiteral("mpris:trackid"),
             QVariant::fromValue(QDBusObjectPath(QStringLiteral("/app/vossa/Vossa/NowPlaying/%1").arg(publication))));
  out.insert(QStringLiteral("xesam:title"), QString::fromStdString(info.title));
  out.insert(QStringLiteral("xesam:artist"), QStringList{QString::fromStdString(info.artist)});
  out.insert(QStringLiteral("mpris:length"), VOSSA_FILE::microseconds(info.duration));
  if (auto url = artworkURL()) out.insert(QStringLiteral("mpris:artUrl"), *url);
  return out;
}

double LiveNowPlaying::Impl::positionAt(TimeInterval now) const {
  double position = info.elapsed;
  if (info.isPlaying && std::isfinite(now - anchor) && now > anchor) position += now - anchor;
  if (info.duration > 0) position = std::min(position, info.duration);
  return position;
}

QVariantMap LiveNowPlaying::Impl::properties(const QString& interface) const {
  QVariantMap out;
  if (interface == VOSSA_FILE::kRootInterface) {
    out.insert(QStringLiteral("CanQuit"), false);
    out.insert(QStringLiteral("CanRaise"), false);
    out.insert(QStringLiteral("HasTrackList"), false);
    out.insert(QStringLiteral("Identity"), QStringLiteral("Vossa"));
    out.insert(QStringLiteral("DesktopEntry"), VOSSA_FILE::qs(identity::appBundleID));
    out.insert(QStringLiteral("SupportedUriSchemes"), QStringList());
    out.insert(QStringLiteral("SupportedMimeTypes"), QStringList());
  } else if (interface == VOSSA_FILE::kPlayerInterface) {
    out.insert(QStringLiteral("PlaybackStatus"), status);
    out.insert(QStringLiteral("Rate"), 1.0);
    out.insert(QStringLiteral("MinimumRate"), 1.0);
    out.insert(QStringLiteral("MaximumRate"), 1.0);
    out.insert(QStringLiteral("Volume"), 1.0);
    out.insert(QStringLiteral("Metadata"), metadata);
    out.insert(QStringLiteral("Position"), VOSSA_FILE::microseconds(positionAt(executor.now())));
    out.insert(QStringLiteral("CanGoNext"), false);
    out.insert(QStringLiteral("CanGoPrevious"), false);
    out.insert(QStringLiteral("CanPlay"), true);
    out.insert(QStringLiteral("CanPause"), true);
    out.insert(QStringLiteral("CanSeek"), false);
    out.insert(QStringLiteral("CanControl"), true);
  }
  return out;
}

void LiveNowPlaying::Impl::propertiesChanged(const QVariantMap& changed) {
  QDBusMessage signal =
      QDBusMessage::createSignal(VOSSA_FILE::qs(objectPath), VOSSA_FILE::kPropertiesInterface, QStringLiteral("PropertiesChanged"));
  signal << VOSSA_FILE::kPlayerInterface << changed << QStringList();
  bus.send(signal);
}

LiveNowPlaying::LiveNowPlaying(MainExecutor& executor, std::optional<QImage> artwork)
    : impl_(std::make_unique<Impl>(*this, executor, std::move(artwork))) {}

LiveNowPlaying::~LiveNowPlaying() { impl_->withdraw(); }

void LiveNowPlaying::update(const NowPlayingInfo& info) { impl_->update(info); }

void LiveNowPlaying::clear() { impl_->clear(); }

bool LiveNowPlaying::isPublished() const { return impl_->published; }

}  // namespace vossa::breathing
