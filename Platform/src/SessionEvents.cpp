#include <Platform/SessionEvents.h>

#include <Foundation/Logger.h>
#include <Platform/BusConnection.h>

#include <Platform/BusSlot.h>
#include <VossaIdentity.h>

#include <systemd/sd-bus.h>

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

constexpr const char* login1 = "org.freedesktop.login1";
constexpr const char* managerPath = "/org/freedesktop/login1";
constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

const Logger& log() {
  static const Logger logger(std::string(identity::identifierPrefix), "SessionEvents");
  return logger;
}

TimeInterval seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<TimeInterval>(ts.tv_sec) + static_cast<TimeInterval>(ts.tv_nsec) / 1e9;
}

using bus::same;
using bus::Slot;

// The values of LockedHint and Active in a property list (a{sv}), where present.
struct SessionProperties {
  std::optional<bool> lockedHint;
  std::optional<bool> active;
};

bool readSessionProperties(sd_bus_message* m, SessionProperties& out) {
  if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return false;
  int r;
  while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
    const char* name = nullptr;
    if (sd_bus_message_read(m, "s", &name) < 0) return false;
    std::optional<bool>* field = same(name, "LockedHint") ? &out.lockedHint : same(name, "Active") ? &out.active : nullptr;
    int value = 0;
    if (field && sd_bus_message_enter_container(m, 'v', "b") > 0) {
      if (sd_bus_message_read(m, "b", &value) < 0 || sd_bus_message_exit_container(m) < 0) return false;
      *field = value != 0;
    } else if (sd_bus_message_skip(m, "v") < 0) {
      return false;
    }
    if (sd_bus_message_exit_container(m) < 0) return false;
  }
  return r == 0 && sd_bus_message_exit_container(m) >= 0;
}

// Stores `value` and tells whether that is news: a change from a known value, or the first value
// when `announceFirst`.
bool update(std::optional<bool>& known, bool value, bool announceFirst) {
  const bool news = known ? *known != value : announceFirst;
  known = value;
  return news;
}

}  // namespace VOSSA_FILE
}  // namespace

SleepClockReading readSleepClocks() {
  return {VOSSA_FILE::seconds(CLOCK_BOOTTIME), VOSSA_FILE::seconds(CLOCK_MONOTONIC)};
}

WakeGapCheck::WakeGapCheck(MainExecutor& executor, SleepClock clock, std::function<void()> woke)
    : clock_(std::move(clock)), woke_(std::move(woke)) {
  const SleepClockReading first = clock_();
  lastGap_ = first.boottime - first.monotonic;
  timer_ = executor.repeating(period, 1, [this] { check(); });
}

void WakeGapCheck::check() {
  const SleepClockReading now = clock_();
  const TimeInterval gap = now.boottime - now.monotonic;
  const bool slept = gap - lastGap_ > threshold;
  lastGap_ = gap;
  if (!slept) return;
  // The receiver may end this check.
  auto woke = woke_;
  woke();
}

namespace {
namespace VOSSA_FILE {

// logind on the system bus, or (no bus, no logind) the wake check alone.
class LogindSessionEvents final : public SessionEvents {
 public:
  LogindSessionEvents(MainExecutor& executor, std::shared_ptr<BusConnection> connection, SleepClock clock);
  ~LogindSessionEvents() override;

  bool isShuttingDown() const override { return shuttingDown_; }
  std::optional<std::string> sessionState() override;

 private:
  using Handler = void (LogindSessionEvents::*)(sd_bus_message*);
  template <Handler handler>
  static int dispatch(sd_bus_message* m, void* self, sd_bus_error*) {
    (static_cast<LogindSessionEvents*>(self)->*handler)(m);
    return 0;  // other matches of the shared connection still see the message
  }

  // How this session's object is found, in order of trying.
  enum class Lookup { automatic, byPid, byEnvironment };

  sd_bus* bus() const { return connection_->bus(); }
  void addMatch(const std::string& rule, sd_bus_message_handler_t handler);
  bool fromLogind(sd_bus_message* m) const { return !owner_.empty() && same(sd_bus_message_get_sender(m), owner_.c_str()); }
  bool aboutThisSession(sd_bus_message* m) const {
    return fromLogind(m) && !sessionPath_.empty() && same(sd_bus_message_get_path(m), sessionPath_.c_str());
  }

  void setOwner(std::string owner);
  void lookUpSession(Lookup step);
  void readProperties();
  // Applies a property list; emits last, as a slot may destroy this source.
  void apply(const SessionProperties& properties, bool announceFirst);
  void startWakeCheck();

  void onOwner(sd_bus_message* reply);
  void onNameOwnerChanged(sd_bus_message* m);
  void onSession(sd_bus_message* reply);
  void onProperties(sd_bus_message* reply);
  void onPropertiesChanged(sd_bus_message* m);
  void onPrepareForSleep(sd_bus_message* m);
  void onPrepareForShutdown(sd_bus_message* m);
  void onLock(sd_bus_message* m);
  void onUnlock(sd_bus_message* m);

  MainExecutor& executor_;
  std::shared_ptr<BusConnection> connection_;  // none: no system bus
  SleepClock clock_;
  std::optional<WakeGapCheck> wakeCheck_;
  std::string owner_;  // the unique name that owns org.freedesktop.login1, empty while nobody does
  std::string sessionPath_;
  Lookup lookup_ = Lookup::automatic;
  bool shuttingDown_ = false;
  std::optional<bool> locked_;
  std::optional<bool> active_;
  std::vector<std::unique_ptr<Slot>> matches_;
  Slot ownerCall_;
  Slot sessionCall_;
  Slot propertiesCall_;
  LifetimeToken alive_;
};

LogindSessionEvents::LogindSessionEvents(MainExecutor& executor, std::shared_ptr<BusConnection> connection,
                                         SleepClock clock)
    : executor_(executor), connection_(std::move(connection)), clock_(std::move(clock)) {
  if (!connection_) {
    startWakeCheck();
    return;
  }
  // The bus delivers only what comes from the name's owner, but sd-bus lets through, for a match
  // on a well-known name, any signal that another match of the shared connection asked for: so
  // every handler also checks the sender against the owner it knows.
  const std::string fromLogin1 = std::string("type='signal',sender='") + login1 + "',";
  addMatch(fromLogin1 + "path='" + managerPath + "',interface='" + managerInterface + "',member='PrepareForSleep'",
           &dispatch<&LogindSessionEvents::onPrepareForSleep>);
  addMatch(fromLogin1 + "path='" + managerPath + "',interface='" + managerInterface + "',member='PrepareForShutdown'",
           &dispatch<&LogindSessionEvents::onPrepareForShutdown>);
  // The session's object is not known yet; its path is checked on arrival.
  addMatch(fromLogin1 + "interface='" + sessionInterface + "',member='Lock'", &dispatch<&LogindSessionEvents::onLock>);
  addMatch(fromLogin1 + "interface='" + sessionInterface + "',member='Unlock'",
           &dispatch<&LogindSessionEvents::onUnlock>);
  addMatch(fromLogin1 + "interface='" + propertiesInterface + "',member='PropertiesChanged',arg0='" + sessionInterface +
               "'",
           &dispatch<&LogindSessionEvents::onPropertiesChanged>);
  addMatch(bus::nameOwnerChangedRule(login1), &dispatch<&LogindSessionEvents::onNameOwnerChanged>);
  // Asked after the matches, so that the bus has them in place by the time the answer comes.
  if (bus::askOwner(bus(), ownerCall_, login1, &dispatch<&LogindSessionEvents::onOwner>, this) < 0)
    startWakeCheck();
  connection_->flushSoon();
}

LogindSessionEvents::~LogindSessionEvents() {
  // Ending the slots drops every match and call in flight, also what the connection has queued
  // for them already. Removing the matches is sent from the loop, while the connection lives.
  matches_.clear();
  ownerCall_.reset();
  sessionCall_.reset();
  propertiesCall_.reset();
  if (connection_) connection_->flushSoon();
}

void LogindSessionEvents::addMatch(const std::string& rule, sd_bus_message_handler_t handler) {
  auto slot = std::make_unique<Slot>();
  int r = sd_bus_add_match_async(bus(), slot->out(), rule.c_str(), handler, nullptr, this);
  if (r < 0) {
    log().error("Cannot listen to logind (%{public}s): %{public}s", rule, std::strerror(-r));
    return;
  }
  matches_.push_back(std::move(slot));
}

void LogindSessionEvents::startWakeCheck() {
  if (wakeCheck_) return;
  log().info("logind is not reachable: a wake is noticed from the clocks alone");
  wakeCheck_.emplace(executor_, clock_, [this] { didWake.emit(); });
}

void LogindSessionEvents::onOwner(sd_bus_message* reply) { setOwner(bus::ownerInReply(reply)); }

void LogindSessionEvents::onNameOwnerChanged(sd_bus_message* m) {
  if (auto owner = bus::newOwner(m, login1)) setOwner(std::move(*owner));
}

void LogindSessionEvents::setOwner(std::string owner) {
  owner_ = std::move(owner);
  if (owner_.empty()) {
    startWakeCheck();
    return;
  }
  if (wakeCheck_) {
    log().info("logind is reachable");
    wakeCheck_.reset();
  }
  // A restarted logind keeps its sessions: a path already found stays valid.
  if (sessionPath_.empty() && !sessionCall_) lookUpSession(Lookup::automatic);
}

void LogindSessionEvents::lookUpSession(Lookup step) {
  lookup_ = step;
  auto handler = &dispatch<&LogindSessionEvents::onSession>;
  int r = -EINVAL;
  switch (step) {
    case Lookup::automatic:
      // The caller's session, else the user's display session.
      r = sd_bus_call_method_async(bus(), sessionCall_.out(), login1, managerPath, managerInterface, "GetSession",
                                   handler, this, "s", "auto");
      break;
    case Lookup::byPid:
      r = sd_bus_call_method_async(bus(), sessionCall_.out(), login1, managerPath, managerInterface,
                                   "GetSessionByPID", handler, this, "u", static_cast<std::uint32_t>(::getpid()));
      break;
    case Lookup::byEnvironment: {
      // A copy started outside the login session's scope (by the user's service manager) still
      // names its session in the environment.
      const char* id = std::getenv("XDG_SESSION_ID");
      if (id && *id)
        r = sd_bus_call_method_async(bus(), sessionCall_.out(), login1, managerPath, managerInterface, "GetSession",
                                     handler, this, "s", id);
      break;
    }
  }
  if (r < 0) {
    sessionCall_.reset();
    log().notice("No login session found: lock and session changes are not followed");
    return;
  }
  connection_->flushSoon();
}

void LogindSessionEvents::onSession(sd_bus_message* reply) {
  const char* path = nullptr;
  if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "o", &path) < 0 || !path) {
    if (lookup_ == Lookup::automatic)
      lookUpSession(Lookup::byPid);
    else if (lookup_ == Lookup::byPid)
      lookUpSession(Lookup::byEnvironment);
    else {
      sessionCall_.reset();
      log().notice("No login session found: lock and session changes are not followed");
    }
    return;
  }
  sessionPath_ = path;
  sessionCall_.reset();
  readProperties();
}

void LogindSessionEvents::readProperties() {
  if (sd_bus_call_method_async(bus(), propertiesCall_.out(), login1, sessionPath_.c_str(), propertiesInterface,
                               "GetAll", &dispatch<&LogindSessionEvents::onProperties>, this, "s",
                               sessionInterface) >= 0)
    connection_->flushSoon();
}

void LogindSessionEvents::onProperties(sd_bus_message* reply) {
  SessionProperties properties;
  if (sd_bus_message_is_method_error(reply, nullptr) || !readSessionProperties(reply, properties)) return;
  // What the session was like when we started listening is no event.
  apply(properties, false);
}

void LogindSessionEvents::onPropertiesChanged(sd_bus_message* m) {
  if (!aboutThisSession(m)) return;
  const char* interface = nullptr;
  if (sd_bus_message_read(m, "s", &interface) < 0 || !same(interface, sessionInterface)) return;
  SessionProperties properties;
  if (!readSessionProperties(m, properties)) return;
  char** invalidated = nullptr;
  if (sd_bus_message_read_strv(m, &invalidated) >= 0 && invalidated) {
    bool reread = false;
    for (char** name = invalidated; *name; ++name) {
      reread = reread || same(*name, "LockedHint") || same(*name, "Active");
      std::free(*name);
    }
    std::free(invalidated);
    // Changed without its value: ask for it.
    if (reread) readProperties();
  }
  apply(properties, true);
}

void LogindSessionEvents::apply(const SessionProperties& properties, bool announceFirst) {
  const bool lockNews = properties.lockedHint && update(locked_, *properties.lockedHint, announceFirst);
  const bool activeNews = properties.active && update(active_, *properties.active, announceFirst);
  const bool isLocked = locked_.value_or(false);
  const bool isActive = active_.value_or(false);
  auto alive = alive_.weak();
  if (lockNews) (isLocked ? locked : unlocked).emit();
  if (activeNews && !alive.expired()) activeChanged.emit(isActive);
}

void LogindSessionEvents::onPrepareForSleep(sd_bus_message* m) {
  int sleeping = 0;
  if (!fromLogind(m) || sd_bus_message_read(m, "b", &sleeping) < 0) return;
  (sleeping ? willSleep : didWake).emit();
}

void LogindSessionEvents::onPrepareForShutdown(sd_bus_message* m) {
  int starting = 0;
  if (!fromLogind(m) || sd_bus_message_read(m, "b", &starting) < 0) return;
  if ((starting != 0) == shuttingDown_) return;
  shuttingDown_ = starting != 0;
  (shuttingDown_ ? shutdownStarting : shutdownCancelled).emit();
}

void LogindSessionEvents::onLock(sd_bus_message* m) {
  if (!aboutThisSession(m)) return;
  if (update(locked_, true, true)) locked.emit();
}

void LogindSessionEvents::onUnlock(sd_bus_message* m) {
  if (!aboutThisSession(m)) return;
  if (update(locked_, false, true)) unlocked.emit();
}

std::optional<std::string> LogindSessionEvents::sessionState() {
  if (!connection_ || !connection_->isOpen() || owner_.empty() || sessionPath_.empty()) return std::nullopt;
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  std::optional<std::string> state;
  int r = sd_bus_message_new_method_call(bus(), &call, login1, sessionPath_.c_str(), propertiesInterface, "Get");
  if (r >= 0) r = sd_bus_message_append(call, "ss", sessionInterface, "State");
  if (r >= 0)
    r = sd_bus_call(bus(), call, static_cast<std::uint64_t>(sessionStateTimeout * 1e6), &error, &reply);
  const char* value = nullptr;
  if (r >= 0 && same(sd_bus_message_get_sender(reply), owner_.c_str()) &&
      sd_bus_message_read(reply, "v", "s", &value) >= 0 && value)
    state = value;
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  // Whatever arrived during the call waits in the connection's queue: dispatch it from the loop.
  connection_->flushSoon();
  return state;
}

}  // namespace VOSSA_FILE
}  // namespace

std::unique_ptr<SessionEvents> openSessionEvents(MainExecutor& executor, SleepClock clock) {
  auto connection = BusConnection::shared(BusConnection::Bus::system, executor);
  if (!connection) {
    VOSSA_FILE::log().notice("Sleep, lock and session events are not followed: %{public}s", connection.error());
    return std::make_unique<VOSSA_FILE::LogindSessionEvents>(executor, nullptr, std::move(clock));
  }
  return std::make_unique<VOSSA_FILE::LogindSessionEvents>(executor, std::move(*connection), std::move(clock));
}

}  // namespace vossa::platform
