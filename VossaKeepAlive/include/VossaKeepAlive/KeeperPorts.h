#pragma once
// What the keeper asks of the world: the last keep-alive state, whether a pid is the application
// and whether it is stopped, signals to it, a watch on a process's exit, and a way to open the
// application. Live ports are in LivePorts.h;
// the tests bring fakes.

#include <SharedState/KeepAliveState.h>

#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vossa::keepalive {

// The keep-alive state as the application last wrote it.
class StateSource {
 public:
  virtual ~StateSource() = default;
  // Absent when the file is missing, unreadable or does not decode.
  virtual std::optional<shared::KeepAliveState> read() = 0;
};

// Whether a process is the running application.
class ProcessProbe {
 public:
  virtual ~ProcessProbe() = default;
  // True when the process with this pid runs, is not terminated and is the application with the
  // expected bundle identifier.
  virtual bool isApplication(std::int32_t pid) = 0;
  // True when the process is stopped (by a stop signal, or held by a tracer): it runs none of its
  // own code, so it blocks nothing.
  virtual bool isStopped(std::int32_t pid) = 0;
};

// Signals to the application's process.
class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // Lets a stopped process run on (SIGCONT).
  virtual void resume(std::int32_t pid) = 0;
  // Ends the process (SIGKILL), as a crash would.
  virtual void end(std::int32_t pid) = 0;
};

// Watches on other processes' exits.
class ExitWatcher {
 public:
  virtual ~ExitWatcher() = default;
  // Calls `onExit` once on the main thread when process `pid` has exited (at once, from the loop,
  // when it is already gone). Destroying the handle ends the watch.
  [[nodiscard]] virtual TimerHandle watchExit(std::int32_t pid, MainExecutor::Task onExit) = 0;
};

// Opens the application.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // Whether anything exists at the path (symbolic links followed).
  virtual bool exists(const std::string& path) = 0;
  // Asks for the application at `appPath` to be started without activation, with the relaunch
  // arguments. Fire and forget: a request that cannot be carried out is dropped silently.
  virtual void open(const std::string& appPath) = 0;
};

struct KeeperPorts {
  StateSource& state;
  ProcessProbe& probe;
  ProcessControl& control;
  ExitWatcher& exits;
  Launcher& launcher;
  // The wall clock, for the commitment's end.
  std::function<Date()> wallClock;
};

}  // namespace vossa::keepalive
