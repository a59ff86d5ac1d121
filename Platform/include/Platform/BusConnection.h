#pragma once
// The process's D-Bus connections, on sd-bus, driven by the main executor.
//
// There is one connection per bus and process, shared by every live client of that bus (the
// notifier, the session events, the intents service, ...): a client asks shared() for it, keeps
// the shared pointer while it needs the bus, and talks to sd-bus through bus(). The connection
// watches its descriptor on the executor, keeps a timer for sd-bus's earliest timeout and
// dispatches replies, signals and incoming calls on the main thread.
//
// Main thread only. A client that sends a message outside a callback of this connection calls
// flushSoon() afterwards, so the message goes out and its reply timeout is armed.

#include <Foundation/Expected.h>
#include <Foundation/MainExecutor.h>

#include <memory>
#include <string>

struct sd_bus;

namespace vossa::platform {

class BusConnection : public std::enable_shared_from_this<BusConnection> {
 public:
  enum class Bus { session, system };

  // The process's connection to `bus` on `executor`: the one that exists while anybody holds
  // it, else a new one (from DBUS_SESSION_BUS_ADDRESS / DBUS_SYSTEM_BUS_ADDRESS or the standard
  // places). Fails with the reason when the bus cannot be reached. Asking for a bus that is
  // already connected on another executor is a programming error.
  static Expected<std::shared_ptr<BusConnection>, std::string> shared(Bus bus, MainExecutor& executor);

  ~BusConnection();
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;

  sd_bus* bus() const { return bus_; }
  Bus kind() const { return kind_; }
  MainExecutor& executor() const { return executor_; }
  // False once the bus has closed the connection; a new shared() call makes a new one when the
  // last holder of this one lets it go.
  bool isOpen() const { return open_; }

  // Sends what is queued and re-arms the timeout timer from the main loop, soon.
  void flushSoon();

 private:
  struct Private {};

 public:
  BusConnection(Private, Bus kind, sd_bus* bus, MainExecutor& executor);

 private:
  void start();
  void process();
  void rearm();

  Bus kind_;
  sd_bus* bus_;
  MainExecutor& executor_;
  bool open_ = true;
  WatchHandle watch_;
  TimerHandle timeout_;
  LifetimeToken alive_;
};

}  // namespace vossa::platform
