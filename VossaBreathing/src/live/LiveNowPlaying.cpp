/*
 * Shows the session's playback on the D-Bus session bus as an MPRIS player and turns Play, Pause
 * and PlayPause calls into commands for onCommand. An update while nothing is published registers
 * the object and then requests the name; later ones announce what differs or a jump in position.
 * Clearing reports Stopped and takes both down. Impl keeps the last update and the time it came,
 * so the position is worked out when asked rather than stored. The static handlers in the two
 * tables reach that state through their data pointer, and commands travel back through the
 * executor's queue.
 */
#include <VossaBreathing/LiveNowPlaying.h>

#include <Foundation/Logger.h>
#include <Platform/BusConnection.h>
#include <Platform/RuntimeFolder.h>
#include <VossaIdentity.h>

#include <QSaveFile>
#include <QUrl>

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace vossa::breathing {

namespace {
namespace VOSSA_FILE {

constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kStopped = "Stopped";

// Longer than any session; keeps microseconds far inside 64 bits.
constexpr double kLongestSeconds = 1e9;

// Seconds from outside, made safe for arithmetic: NaN, infinities and negatives count as 0.
double seconds(double value) {
  if (!std::isfinite(value) || value <= 0) return 0;
  return std::min(value, kLongestSeconds);
}

// Rounds to the nearest microsecond after cleaning the value: 1.5 gives 1500000, and a negative or
// NaN gives 0. At the cap of 1e9 seconds the result is 1e15.
std::int64_t microseconds(double value) { return static_cast<std::int64_t>(std::llround(seconds(value) * 1e6)); }

}  // namespace VOSSA_FILE
}  // namespace

struct LiveNowPlaying::Impl {
  // The player's metadata as MPRIS names it; absent while nothing plays.
  struct Metadata {
    // Must be a valid D-Bus object path, since appendMetadata sends it with type "o".
    std::string trackID;
    std::string title;
    std::string artist;
    std::int64_t length = 0;
    std::optional<std::string> artURL;
    // Compares field by field; update relies on it to announce the metadata only when something in
    // it differs.
    bool operator==(const Metadata&) const = default;
  };

  Impl(LiveNowPlaying& self, MainExecutor& executor, std::optional<QImage> artwork)
      : self(self),
        executor(executor),
        artwork(std::move(artwork)),
        log(std::string(identity::identifierPrefix), "Audio") {}

  bool publish();
  void withdraw();
  void update(const NowPlayingInfo& info);
  void clear();
  void deliver(RemoteCommand command);
  std::optional<std::string> artworkURL();
  Metadata makeMetadata();
  // Appends the metadata as an a{sv}, keys in order (an empty dictionary while nothing plays).
  int appendMetadata(sd_bus_message* m) const;
  double positionAt(TimeInterval now) const;
  void propertiesChanged(bool statusChanged, bool metadataChanged);
  void logFailureOnce(const std::string& why);

  static int method(sd_bus_message* call, void* data, sd_bus_error* error);
  static int unknownInterface(sd_bus_message* call, void* data, sd_bus_error* error);
  static int property(sd_bus* bus, const char* path, const char* interface, const char* name, sd_bus_message* reply,
                      void* data, sd_bus_error* error);

  LiveNowPlaying& self;
  MainExecutor& executor;
  std::optional<QImage> artwork;
  bool artworkTried = false;
  // Stays empty when writing the picture failed; artworkTried tells that case from "not tried
  // yet".
  std::optional<std::string> artURL;
  Logger log;
  std::shared_ptr<platform::BusConnection> bus;  // held while published
  sd_bus_slot* rootSlot = nullptr;
  sd_bus_slot* playerSlot = nullptr;
  sd_bus_slot* interfaceSlot = nullptr;  // refuses calls to interfaces the object does not have
  bool published = false;
  bool failureLogged = false;
  std::uint64_t publication = 0;  // counts publications; names the track and ties commands to one
  NowPlayingInfo info;            // the last update, its numbers made safe
  TimeInterval anchor = 0;        // when it came
  std::string status = VOSSA_FILE::kStopped;
  std::optional<Metadata> metadata;
  LifetimeToken alive;
};

namespace {
namespace VOSSA_FILE {

using Impl = LiveNowPlaying::Impl;

// The interfaces sd-bus serves for the object (with Introspectable and Properties, and
// PropertiesChanged for the properties marked to emit it). Every property is read-only; Position
// changes all the time and is never announced.
constexpr std::uint64_t kConst = SD_BUS_VTABLE_PROPERTY_CONST;
// propertiesChanged names PlaybackStatus and Metadata, so both need this flag in the table below.
// A property announced there later has to carry it too.
constexpr std::uint64_t kAnnounced = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

const sd_bus_vtable rootVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", &Impl::method, 0),
    SD_BUS_METHOD("Quit", "", "", &Impl::method, 0),
    SD_BUS_PROPERTY("CanQuit", "b", &Impl::property, 0, kConst),
    SD_BUS_PROPERTY("CanRaise", "b", &Impl::property, 0, kConst),
    SD_BUS_PROPERTY("HasTrackList", "b", &Impl::property, 0, kConst),
    SD_BUS_PROPERTY("Identity", "s", &Impl::property, 0, kConst),
    SD_BUS_PROPERTY("DesktopEntry", "s", &Impl::property, 0, kConst),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", &Impl::property, 0, kConst),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", &Impl::property, 0, kConst),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable playerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", &Impl::method, 0),
    SD_BUS_METHOD("Previous", "", "", &Impl::method, 0),
    SD_BUS_METHOD("Pause", "", "", &Impl::method, 0),
    SD_BUS_METHOD("PlayPause", "", "", &Impl::method, 0),
    SD_BUS_METHOD("Stop", "", "", &Impl::method, 0),
    SD_BUS_METHOD("Play", "", "", &Impl::method, 0),
    SD_BUS_METHOD_WITH_NAMES("Seek", "x", SD_BUS_PARAM(Offset), "", , &Impl::method, 0),
    SD_BUS_METHOD_WITH_NAMES("SetPosition", "ox", SD_BUS_PARAM(TrackId) SD_BUS_PARAM(Position), "", , &Impl::method, 0),
    SD_BUS_METHOD_WITH_NAMES("OpenUri", "s", SD_BUS_PARAM(Uri), "", , &Impl::method, 0),
    SD_BUS_SIGNAL_WITH_NAMES("Seeked", "x", SD_BUS_PARAM(Position), 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", &Impl::property, 0, kAnnounced),
    SD_BUS_PROPERTY("Rate", "d", &Impl::property, 0, kConst),
    SD_BUS_PROPERTY("MinimumRate", "d", &Impl::property, 0, kConst),
    SD_BUS_PROPERTY("MaximumRate", "d", &Impl::property, 0, kConst),
    SD_BUS_PROPERTY("Volume", "d", &Impl::property, 0, kConst),
    SD_BUS_PROPERTY("Metadata", "a{sv}", &Impl::property, 0, kAnnounced),
    SD_BUS_PROPERTY("Position", "x", &Impl::property, 0, 0),
    SD_BUS_PROPERTY("CanGoNext", "b", &Impl::property, 0, kConst),
    SD_BUS_PROPERTY("CanGoPrevious", "b", &Impl::property, 0, kConst),
    SD_BUS_PROPERTY("CanPlay", "b", &Impl::property, 0, kConst),
    SD_BUS_PROPERTY("CanPause", "b", &Impl::property, 0, kConst),
    SD_BUS_PROPERTY("CanSeek", "b", &Impl::property, 0, kConst),
    SD_BUS_PROPERTY("CanControl", "b", &Impl::property, 0, kConst),
    SD_BUS_VTABLE_END,
};

}  // namespace VOSSA_FILE
}  // namespace

// Serves the methods of both tables. Each call gets an empty reply, and only three player methods
// go on to become commands; the others, such as Next or Seek, end with the reply.
int LiveNowPlaying::Impl::method(sd_bus_message* call, void* data, sd_bus_error*) {
  auto* impl = static_cast<Impl*>(data);
  // Answered first: the command runs later from the main executor's queue.
  const int r = sd_bus_reply_method_return(call, "");
  if (r < 0) return r;
  const char* interface = sd_bus_message_get_interface(call);
  const std::string member = sd_bus_message_get_member(call);
  if (interface && std::strcmp(interface, VOSSA_FILE::kPlayerInterface) == 0) {
    if (member == "Play") impl->deliver(RemoteCommand::play);
    if (member == "Pause") impl->deliver(RemoteCommand::pause);
    if (member == "PlayPause") impl->deliver(RemoteCommand::toggle);
  }
  // A positive result tells sd-bus that the call is handled, so it sends no reply of its own.
  return 1;
}

int LiveNowPlaying::Impl::unknownInterface(sd_bus_message* call, void*, sd_bus_error* error) {
  // Runs before the tables: a call to an interface the object does not have is refused as such
  // (sd-bus alone would answer that the method is unknown).
  const char* interface = sd_bus_message_get_interface(call);
  // Returning 0 hands the message on to the tables. D-Bus allows a method call without an
  // interface, and such a call is left to sd-bus to match by its member.
  if (sd_bus_message_is_method_call(call, nullptr, nullptr) <= 0 || interface == nullptr) return 0;
  for (const char* known : {VOSSA_FILE::kRootInterface, VOSSA_FILE::kPlayerInterface, "org.freedesktop.DBus.Properties",
                            "org.freedesktop.DBus.Introspectable", "org.freedesktop.DBus.Peer"})
    if (std::strcmp(interface, known) == 0) return 0;
  return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_INTERFACE, "No interface %s here.", interface);
}

// Reads a property at the moment sd-bus asks, both for a client's Get and while a
// PropertiesChanged signal is being built. The interface picks the group first, and names not
// matched by then fall through to the boolean at the end of their group.
int LiveNowPlaying::Impl::property(sd_bus*, const char*, const char* interface, const char* name,
                                   sd_bus_message* reply, void* data, sd_bus_error*) {
  auto* impl = static_cast<Impl*>(data);
  const std::string property = name;
  if (std::strcmp(interface, VOSSA_FILE::kRootInterface) == 0) {
    if (property == "Identity") return sd_bus_message_append(reply, "s", std::string(identity::productName).c_str());
    if (property == "DesktopEntry") return sd_bus_message_append(reply, "s", std::string(identity::appBundleID).c_str());
    // The 0 is the number of elements, so this appends an empty array of strings.
    if (property == "SupportedUriSchemes" || property == "SupportedMimeTypes") return sd_bus_message_append(reply, "as", 0);
    return sd_bus_message_append(reply, "b", 0);  // CanQuit, CanRaise, HasTrackList
  }
  if (property == "PlaybackStatus") return sd_bus_message_append(reply, "s", impl->status.c_str());
  if (property == "Metadata") return impl->appendMetadata(reply);
  // Computed per request from the executor's clock. With 30 s elapsed at the last update and 12.5
  // s of playing since, the answer is 42500000.
  if (property == "Position")
    return sd_bus_message_append(reply, "x", VOSSA_FILE::microseconds(impl->positionAt(impl->executor.now())));
  if (property == "Rate" || property == "MinimumRate" || property == "MaximumRate" || property == "Volume")
    return sd_bus_message_append(reply, "d", 1.0);
  const bool yes = property == "CanPlay" || property == "CanPause" || property == "CanControl";
  return sd_bus_message_append(reply, "b", yes ? 1 : 0);  // and CanGoNext, CanGoPrevious, CanSeek
}

// Either completes fully or leaves no slot behind and returns false, so update can simply try
// again next time. The object is registered before the name is requested, so a player that reacts
// to the name appearing finds the interfaces already there.
bool LiveNowPlaying::Impl::publish() {
  // The connection is kept between publications and fetched again only when there is none or it
  // has closed.
  if (!bus || !bus->isOpen()) {
    auto shared = platform::BusConnection::shared(platform::BusConnection::Bus::session, executor);
    if (!shared) {
      logFailureOnce("no session bus: " + shared.error());
      return false;
    }
    bus = *shared;
  }
  sd_bus* b = bus->bus();
  const char* path = objectPath.data();
  if (sd_bus_add_object_vtable(b, &rootSlot, path, VOSSA_FILE::kRootInterface, VOSSA_FILE::rootVtable, this) < 0 ||
      sd_bus_add_object_vtable(b, &playerSlot, path, VOSSA_FILE::kPlayerInterface, VOSSA_FILE::playerVtable, this) < 0 ||
      sd_bus_add_object(b, &interfaceSlot, path, &Impl::unknownInterface, this) < 0) {
    // Unreferencing a null slot does nothing and yields null, so these lines undo whichever of the
    // three registrations succeeded.
    rootSlot = sd_bus_slot_unref(rootSlot);
    playerSlot = sd_bus_slot_unref(playerSlot);
    interfaceSlot = sd_bus_slot_unref(interfaceSlot);
    logFailureOnce("the object " + std::string(objectPath) + " is taken");
    return false;
  }
  // Never queued for the name and never taking it over: another player keeps what it owns.
  const int r = sd_bus_request_name(b, serviceName.data(), 0);
  bus->flushSoon();  // what arrived meanwhile waits in the connection's queue
  if (r < 0) {
    rootSlot = sd_bus_slot_unref(rootSlot);
    playerSlot = sd_bus_slot_unref(playerSlot);
    interfaceSlot = sd_bus_slot_unref(interfaceSlot);
    logFailureOnce(r == -EEXIST ? "the name " + std::string(serviceName) + " belongs to another program"
                                : "the name " + std::string(serviceName) + " cannot be owned: " + std::strerror(-r));
    return false;
  }
  // The status and metadata go back to their empty state, so the update that called this sees both
  // as changed and announces them. The counter must rise before makeMetadata runs, because the
  // track's path is built from it.
  published = true;
  ++publication;
  status = VOSSA_FILE::kStopped;
  metadata.reset();
  return true;
}

// Does nothing when nothing is published, so the destructor may call it after clear. The flag
// drops first; a command still queued sees it and does not reach the handler.
void LiveNowPlaying::Impl::withdraw() {
  if (!published) return;
  published = false;
  // On a closed connection there is no name left to release, but the slots still have to be given
  // back.
  if (bus->isOpen()) {
    sd_bus_release_name(bus->bus(), serviceName.data());
    bus->flushSoon();
  }
  rootSlot = sd_bus_slot_unref(rootSlot);
  playerSlot = sd_bus_slot_unref(playerSlot);
  interfaceSlot = sd_bus_slot_unref(interfaceSlot);
  // The connection stays: published again, the entry has the same owner on the bus.
}

void LiveNowPlaying::Impl::logFailureOnce(const std::string& why) {
  // The flag is never reset: update retries publish whenever nothing is published, and a missing
  // bus would otherwise log on every update. A later failure for another reason is silent as well.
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
  // Where a player believes playback to be, taken before info and anchor are overwritten. A fresh
  // publication has no earlier position, so it expects exactly what it was given and sends no
  // Seeked.
  const double expected = fresh ? next.elapsed : positionAt(now);
  info = next;
  anchor = now;

  const std::string nextStatus = info.isPlaying ? "Playing" : "Paused";
  const bool statusChanged = nextStatus != status;
  status = nextStatus;
  // The new status and metadata must be stored before propertiesChanged, because sd-bus reads the
  // values back through property while it builds the signal.
  auto nextMetadata = makeMetadata();
  const bool metadataChanged = nextMetadata != metadata;
  metadata = std::move(nextMetadata);
  propertiesChanged(statusChanged, metadataChanged);
  // Ordinary progress stays within the tolerance; only a jump is signalled. If 42.5 s was expected
  // and the update says 60, the difference of 17.5 is compared. Position is not part of
  // PropertiesChanged, so clients learn of jumps through this signal alone.
  if (std::abs(info.elapsed - expected) > seekTolerance) {
    sd_bus_emit_signal(bus->bus(), objectPath.data(), VOSSA_FILE::kPlayerInterface, "Seeked", "x",
                       VOSSA_FILE::microseconds(positionAt(now)));
    bus->flushSoon();
  }
}

void LiveNowPlaying::Impl::clear() {
  if (!published) return;
  const bool statusChanged = status != VOSSA_FILE::kStopped;
  const bool metadataChanged = metadata.has_value();
  status = VOSSA_FILE::kStopped;
  metadata.reset();
  // Announced before withdraw, since the signal needs the object's table to be registered still.
  propertiesChanged(statusChanged, metadataChanged);
  withdraw();
}

void LiveNowPlaying::Impl::deliver(RemoteCommand command) {
  // After the reply: the command runs from the main executor's queue, and only for the
  // publication that took the call.
  executor.post(alive, [this, command, from = publication] {
    // A call taken under publication 3 is dropped if the entry was cleared and published again as
    // 4 before the queue got to it. onCommand is read only now, so a handler set in the meantime
    // is the one that runs.
    if (!published || from != publication) return;
    auto handler = self.onCommand;  // a copy: the handler may end this object
    if (handler) handler(command);
  });
}

// Writes the picture on the first call that has one and returns the remembered URL afterwards.
// After a failure artURL stays empty, so later calls return nothing without trying or logging
// again.
std::optional<std::string> LiveNowPlaying::Impl::artworkURL() {
  if (!artwork || artwork->isNull()) return std::nullopt;
  if (artworkTried) return artURL;
  artworkTried = true;
  auto folder = platform::runtimeFolder();
  if (!folder) {
    log.error("Now-playing artwork not written: %{public}s", folder.error());
    return std::nullopt;
  }
  const QString path = QString::fromStdString(*folder + "/" + std::string(artworkFileName));
  // Written beside and renamed into place, so a player never reads half a picture.
  QSaveFile file(path);
  // The order matters: commit performs the rename and is reached only when the whole PNG was
  // written.
  if (!file.open(QIODevice::WriteOnly) || !artwork->save(&file, "PNG") || !file.commit()) {
    log.error("Now-playing artwork not written: %{public}s", file.errorString().toStdString());
    return std::nullopt;
  }
  // Fully encoded because clients expect a URI, not a path; a space in the folder's name becomes
  // %20.
  artURL = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString();
  return artURL;
}

LiveNowPlaying::Impl::Metadata LiveNowPlaying::Impl::makeMetadata() {
  // The values follow the order of Metadata's fields. The second publication gives a track path
  // ending in "/2", which stays the same through later updates even if the title changes. An
  // unusable duration has become 0 by now and gives length 0.
  return {std::string(identity::nowPlayingTrackRoot) + "/" + std::to_string(publication), info.title, info.artist,
          VOSSA_FILE::microseconds(info.duration), artworkURL()};
}

int LiveNowPlaying::Impl::appendMetadata(sd_bus_message* m) const {
  // The first error is kept in r and skips the remaining appends, so sd-bus gets the original
  // cause instead of a half-built value.
  int r = sd_bus_message_open_container(m, 'a', "{sv}");
  if (r >= 0 && metadata) {
    const Metadata& d = *metadata;
    if (d.artURL && r >= 0) r = sd_bus_message_append(m, "{sv}", "mpris:artUrl", "s", d.artURL->c_str());
    if (r >= 0) r = sd_bus_message_append(m, "{sv}", "mpris:length", "x", d.length);
    if (r >= 0) r = sd_bus_message_append(m, "{sv}", "mpris:trackid", "o", d.trackID.c_str());
    // The 1 is the element count of the array: a single artist.
    if (r >= 0) r = sd_bus_message_append(m, "{sv}", "xesam:artist", "as", 1, d.artist.c_str());
    if (r >= 0) r = sd_bus_message_append(m, "{sv}", "xesam:title", "s", d.title.c_str());
  }
  return r < 0 ? r : sd_bus_message_close_container(m);
}

// Extrapolates from the last update. With 50 s elapsed, a duration of 60 and 20 s of playing
// since, the sum of 70 is held at 60. A paused session, or a clock that stepped back or isn't
// finite, keeps the stored value; a duration of 0 sets no limit.
double LiveNowPlaying::Impl::positionAt(TimeInterval now) const {
  double position = info.elapsed;
  if (info.isPlaying && std::isfinite(now - anchor) && now > anchor) position += now - anchor;
  if (info.duration > 0) position = std::min(position, info.duration);
  return position;
}

void LiveNowPlaying::Impl::propertiesChanged(bool statusChanged, bool metadataChanged) {
  if (!statusChanged && !metadataChanged) return;
  // Three slots for at most two names, so the list always ends with the null that sd-bus looks
  // for.
  const char* names[3] = {};
  std::size_t count = 0;
  if (statusChanged) names[count++] = "PlaybackStatus";
  if (metadataChanged) names[count++] = "Metadata";
  sd_bus_emit_properties_changed_strv(bus->bus(), objectPath.data(), VOSSA_FILE::kPlayerInterface,
                                      const_cast<char**>(names));
  bus->flushSoon();
}

// Touches no bus: the connection and the name wait for the first update.
LiveNowPlaying::LiveNowPlaying(MainExecutor& executor, std::optional<QImage> artwork)
    : impl_(std::make_unique<Impl>(*this, executor, std::move(artwork))) {}

// Withdraws without announcing Stopped first, unlike clear; clients see the name disappear.
LiveNowPlaying::~LiveNowPlaying() { impl_->withdraw(); }

void LiveNowPlaying::update(const NowPlayingInfo& info) { impl_->update(info); }

void LiveNowPlaying::clear() { impl_->clear(); }

bool LiveNowPlaying::isPublished() const { return impl_->published; }

}  // namespace vossa::breathing
