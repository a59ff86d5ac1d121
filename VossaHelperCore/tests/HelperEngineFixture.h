#pragma once
// The engine with recording fakes of its five ports, on virtual time: the daemon's 2 s tick is a
// repeating timer of a ManualExecutor, and the fake clock follows the executor.

#include <VossaHelperCore/FakeAppOpener.h>
#include <VossaHelperCore/FakeFileFlags.h>
#include <VossaHelperCore/FakeHelperClock.h>
#include <VossaHelperCore/FakeSessionProbe.h>
#include <VossaHelperCore/HelperEngine.h>
#include <VossaHelperCore/MemoryCommitmentStore.h>

#include "HelperTestSupport.h"

#include <Foundation/Logger.h>
#include <Foundation/ManualExecutor.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class HelperEngineTest : public testing::Test {
 protected:
  using Engine = vossa::helper::HelperEngine;
  using Timing = vossa::helper::HelperEngine::Timing;

  static constexpr std::uint32_t owner = 501;
  static constexpr std::uint32_t otherUser = 502;
  static constexpr double hour = 3600;

  vossa::LogCapture logs;
  helpertest::TempFolder folder;
  // A bundle directory directly inside a folder named "Applications" (it may be locked), and
  // one on a desktop (it may not).
  std::string appPath;
  std::string secondAppPath;
  std::string desktopAppPath;

  vossa::ManualExecutor executor;
  double synced = 0;
  vossa::TimerHandle ticker;

  // The ports, owned by the engine.
  vossa::helper::FakeHelperClock* clock = nullptr;
  vossa::helper::FakeFileFlags* flags = nullptr;
  vossa::helper::MemoryCommitmentStore* store = nullptr;
  vossa::helper::FakeSessionProbe* session = nullptr;
  vossa::helper::FakeAppOpener* opener = nullptr;
  std::unique_ptr<Engine> engine;

  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    mkdir((folder / "Applications").c_str(), 0755);
    mkdir((folder / "Desktop").c_str(), 0755);
    appPath = folder / "Applications/Vossa.app";
    secondAppPath = folder / "Applications/Vossa Copy.app";
    desktopAppPath = folder / "Desktop/Vossa.app";
    for (const auto& p : {appPath, secondAppPath, desktopAppPath}) mkdir(p.c_str(), 0755);
  }

  // A fresh engine (a new run of the daemon) whose ports start from the given state. The flag
  // states carry over from the previous engine, as the file system would.
  void make(vossa::helper::StoredCommitment stored = vossa::helper::StoredCommitment::none(),
            std::optional<std::uint32_t> console = owner,
            vossa::helper::ClockReading now = vossa::helper::ClockReading("boot-1", 100, vossa::Date(800000000))) {
    ticker.cancel();
    auto clockPort = std::make_unique<vossa::helper::FakeHelperClock>(now);
    auto flagsPort = std::make_unique<vossa::helper::FakeFileFlags>();
    if (flags)
      flagsPort->states = flags->states;
    else
      for (const auto& p : {appPath, secondAppPath, desktopAppPath})
        flagsPort->states[p] = vossa::helper::LockState::unlocked;
    auto storePort = std::make_unique<vossa::helper::MemoryCommitmentStore>(std::move(stored));
    auto sessionPort = std::make_unique<vossa::helper::FakeSessionProbe>(console);
    auto openerPort = std::make_unique<vossa::helper::FakeAppOpener>();
    clock = clockPort.get();
    flags = flagsPort.get();
    store = storePort.get();
    session = sessionPort.get();
    opener = openerPort.get();
    synced = executor.now();
    engine = std::make_unique<Engine>(std::move(clockPort), std::move(flagsPort), std::move(storePort),
                                      std::move(sessionPort), std::move(openerPort));
  }

  // The daemon's timer: tick() every 2 s from now on.
  void startTicking() {
    ticker = executor.repeating(Timing::tick, 0, [this] {
      sync();
      auto probes = session->probes.size();
      auto opens = opener->opens.size();
      engine->tick();
      if (session->probes.size() > probes) probeTimes.push_back(executor.now());
      if (opener->opens.size() > opens) openTimes.push_back(executor.now());
    });
  }
  // Virtual time passes: both clocks of the fake move with the executor.
  void advance(double seconds) {
    executor.advance(seconds);
    sync();
  }
  void advanceTo(double time) {
    executor.advanceTo(time);
    sync();
  }
  void sync() {
    clock->advance(executor.now() - synced);
    synced = executor.now();
  }

  vossa::Date wall() const { return clock->now().wall; }
  vossa::helper::HelperPeer peer(std::uint32_t uid = owner) const { return {uid, appPath}; }

  // A begin from the owner's app with until and started given relative to the wall clock.
  bool beginFor(double untilFromNow, double startedFromNow = 0, std::uint32_t uid = owner) {
    return engine->begin(appPath, wall() + untilFromNow, wall() + startedFromNow, peer(uid));
  }

  std::vector<std::string> messages() const { return logs.messages(); }
  bool logged(const std::string& message) const { return logs.contains(message); }
  int count(const std::string& message) const {
    auto all = logs.messages();
    return static_cast<int>(std::count(all.begin(), all.end(), message));
  }
  // Virtual times of the ticks that probed the app and of those that opened it.
  std::vector<double> probeTimes;
  std::vector<double> openTimes;
};
