#pragma once
// The keeper on virtual time: ManualExecutor's clock stands for CLOCK_BOOTTIME, a settable offset
// on top of it for the wall clock, and recording fakes for the other ports.

#include <VossaKeepAlive/Keeper.h>

#include <Foundation/ManualExecutor.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace keepalivetest {

using vossa::Date;
using vossa::ManualExecutor;
using vossa::MainExecutor;
using vossa::TimeInterval;
using vossa::TimerHandle;
using vossa::TimerControl;
using vossa::keepalive::Keeper;
using vossa::shared::KeepAliveState;

struct FakeState final : vossa::keepalive::StateSource {
  std::optional<KeepAliveState> value;
  std::optional<KeepAliveState> read() override { return value; }
};

struct FakeProbe final : vossa::keepalive::ProcessProbe {
  std::set<std::int32_t> applications;
  std::set<std::int32_t> stopped;
  bool isApplication(std::int32_t pid) override { return applications.count(pid) > 0; }
  bool isStopped(std::int32_t pid) override { return stopped.count(pid) > 0; }
};

// Every signal with the virtual time it was sent at. Resuming lets the process run unless a tracer
// holds it; ending it makes it exit at once.
struct FakeControl final : vossa::keepalive::ProcessControl {
  FakeControl(ManualExecutor& executor, FakeProbe& probe) : executor(executor), probe(probe) {}
  ManualExecutor& executor;
  FakeProbe& probe;
  bool traced = false;
  std::vector<TimeInterval> resumed;
  std::vector<TimeInterval> ended;
  std::function<void(std::int32_t)> exited;  // reports the exit to the keeper's watch
  void resume(std::int32_t pid) override {
    resumed.push_back(executor.now());
    if (!traced) probe.stopped.erase(pid);
  }
  void end(std::int32_t pid) override {
    ended.push_back(executor.now());
    probe.applications.erase(pid);
    probe.stopped.erase(pid);
    executor.post([this, pid] { exited(pid); });
  }
};

// Exit watches that the test ends by hand.
struct FakeExits final : vossa::keepalive::ExitWatcher {
  struct Watch final : TimerControl {
    std::int32_t pid = 0;
    MainExecutor::Task onExit;
    bool active = true;
    void cancel() override { active = false; }
    bool isActive() const override { return active; }
  };
  std::vector<std::shared_ptr<Watch>> watches;  // every watch ever asked for, in order

  TimerHandle watchExit(std::int32_t pid, MainExecutor::Task onExit) override {
    auto watch = std::make_shared<Watch>();
    watch->pid = pid;
    watch->onExit = std::move(onExit);
    watches.push_back(watch);
    return TimerHandle(watch);
  }
  // The pids of the watches still active.
  std::vector<std::int32_t> activePIDs() const {
    std::vector<std::int32_t> out;
    for (const auto& w : watches)
      if (w->active) out.push_back(w->pid);
    return out;
  }
  // The process exits: the active watches on it report once.
  void exit(std::int32_t pid) {
    for (auto watch : std::vector(watches)) {
      if (watch->active && watch->pid == pid) {
        watch->active = false;
        auto task = watch->onExit;  // the keeper ends the watch while it runs
        task();
      }
    }
  }
};

// Paths that exist, and every open request with the virtual time it was made at.
struct FakeLauncher final : vossa::keepalive::Launcher {
  explicit FakeLauncher(const ManualExecutor& executor) : executor(executor) {}
  struct Request {
    std::string appPath;
    TimeInterval at;
  };
  const ManualExecutor& executor;
  std::set<std::string> existing;
  std::vector<Request> requests;
  bool exists(const std::string& path) override { return existing.count(path) > 0; }
  void open(const std::string& appPath) override { requests.push_back({appPath, executor.now()}); }
  std::vector<TimeInterval> requestTimes() const {
    std::vector<TimeInterval> out;
    for (const auto& r : requests) out.push_back(r.at);
    return out;
  }
};

inline constexpr const char* appPath = "/opt/Applications/Vossa.app";
// The wall clock when the virtual clock reads 0.
inline constexpr Date wallAtStart = Date(800'000'000);

// A state that asks for a relaunch: not clean, a commitment that holds for an hour.
inline KeepAliveState holding(std::int32_t pid = 0, std::string path = appPath) {
  KeepAliveState s;
  s.pid = pid;
  s.appPath = std::move(path);
  s.clean = false;
  s.commitmentUntil = wallAtStart + 3600;
  s.updatedAt = wallAtStart;
  return s;
}

// A keeper and its fakes; a bundle exists at appPath.
struct KeeperRig {
  ManualExecutor executor;
  FakeState state;
  FakeProbe probe;
  FakeControl control{executor, probe};
  FakeExits exits;
  FakeLauncher launcher{executor};
  TimeInterval wallOffset = 0;  // what the wall clock has been set by
  Keeper keeper{executor,
                vossa::keepalive::KeeperPorts{state, probe, control, exits, launcher, [this] { return wallNow(); }}};

  explicit KeeperRig(std::optional<KeepAliveState> initial = std::nullopt) {
    state.value = std::move(initial);
    launcher.existing.insert(appPath);
    control.exited = [this](std::int32_t pid) { exits.exit(pid); };
  }
  Date wallNow() const { return wallAtStart + executor.now() + wallOffset; }
};

}  // namespace keepalivetest
