/*
 * Shares one sd-bus connection per bus among its users and drives it from the main executor's
 * loop. shared() hands out the open connection or makes and starts a new one; the registry refers
 * to it weakly, so its users alone keep it alive. Readable data, posted flushes and sd-bus's own
 * timeouts all lead to process(), which dispatches what is due, writes what is waiting and arms
 * the next timeout.
 */
#include <Platform/BusConnection.h>

#include <Foundation/Fatal.h>
#include <Foundation/Logger.h>
#include <VossaIdentity.h>

#include <systemd/sd-bus.h>

#include <poll.h>
#include <time.h>

#include <cstring>
#include <map>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

struct Registered {
  std::weak_ptr<BusConnection> connection;
  MainExecutor* executor = nullptr;
};

std::map<BusConnection::Bus, Registered>& registry() {
  static std::map<BusConnection::Bus, Registered> connections;
  return connections;
}

const Logger& log() {
  static const Logger logger(std::string(identity::identifierPrefix), "Bus");
  return logger;
}

const char* name(BusConnection::Bus bus) { return bus == BusConnection::Bus::session ? "session" : "system"; }

}  // namespace VOSSA_FILE
}  // namespace

Expected<std::shared_ptr<BusConnection>, std::string> BusConnection::shared(Bus kind, MainExecutor& executor) {
  executor.assertMainThread();
  auto& registered = VOSSA_FILE::registry()[kind];
  // A connection that has expired or is no longer open falls through and is replaced in the
  // registry. The executor is checked before that, so a mismatch is fatal while any user still
  // holds the old connection.
  if (auto existing = registered.connection.lock()) {
    if (registered.executor != &executor) fatal("BusConnection: one bus connection serves one executor");
    if (existing->isOpen()) return existing;
  }
  sd_bus* bus = nullptr;
  int r = kind == Bus::session ? sd_bus_open_user(&bus) : sd_bus_open_system(&bus);
  if (r < 0)
    return unexpected(std::string("cannot connect to the ") + VOSSA_FILE::name(kind) + " bus: " + std::strerror(-r));
  auto connection = std::make_shared<BusConnection>(Private{}, kind, bus, executor);
  connection->start();
  registered = {connection, &executor};
  return connection;
}

BusConnection::BusConnection(Private, Bus kind, sd_bus* bus, MainExecutor& executor)
    : kind_(kind), bus_(bus), executor_(executor) {}

// The callbacks capture a bare this and the watch uses the bus's descriptor, so both are cancelled
// before the bus is closed.
BusConnection::~BusConnection() {
  watch_.cancel();
  timeout_.cancel();
  sd_bus_flush_close_unref(bus_);
}

void BusConnection::start() {
  int fd = sd_bus_get_fd(bus_);
  if (fd < 0) {
    open_ = false;
    return;
  }
  watch_ = executor_.watchReadable(fd, [this] { process(); });
  // Authentication and the Hello call are under way; run them from the loop.
  flushSoon();
}

void BusConnection::flushSoon() {
  executor_.post(alive_, [this] { process(); });
}

void BusConnection::process() {
  if (!open_) return;
  // A callback may let go of the last holder of this connection: keep it until the round ends.
  std::shared_ptr<BusConnection> self = shared_from_this();
  int r;
  // Each call handles at most one step and returns a positive number while there may be more; zero
  // means nothing is left for now.
  while ((r = sd_bus_process(bus_, nullptr)) > 0) {
    if (!open_) return;
  }
  if (r < 0) {
    // The bus went away (or the connection broke): its descriptor would stay readable forever.
    VOSSA_FILE::log().error("The %{public}s bus connection closed: %{public}s", VOSSA_FILE::name(kind_),
                                std::strerror(-r));
    open_ = false;
    watch_.cancel();
    timeout_.cancel();
    return;
  }
  if (sd_bus_get_events(bus_) & POLLOUT) sd_bus_flush(bus_);
  rearm();
}

void BusConnection::rearm() {
  std::uint64_t due = 0;
  if (sd_bus_get_timeout(bus_, &due) < 0 || due == UINT64_MAX) {
    timeout_.cancel();
    return;
  }
  // sd-bus counts its timeouts on CLOCK_MONOTONIC; the executor needs a delay.
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::uint64_t now = static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
  // The subtraction is unsigned, so a due time already past must become 0 rather than wrap. With
  // due at 5250000 and now at 5000000 microseconds the delay is 0.25 seconds.
  const TimeInterval delay = due > now ? static_cast<TimeInterval>(due - now) / 1e6 : 0;
  timeout_ = executor_.oneShot(delay, 0.001, [this] { process(); });
}

}  // namespace vossa::platform
