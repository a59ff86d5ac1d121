#pragma once
// Whether the machine runs in low power mode, and when that changes.
//
// The live source reads power-profiles-daemon's active profile on the system bus: the profile
// "power-saver" is low power, any other profile is not, and so is a bus without the daemon. It
// follows the daemon's property changes and its coming and going, and believes only messages
// sent by the connection that owns the daemon's name, so no other process can switch the mode.
// FakePowerState is set by tests and demonstration runs.
//
// Main thread only.

#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <memory>

namespace vossa::platform {

class BusConnection;

class PowerState {
 public:
  virtual ~PowerState() = default;

  // isLowPowerModeEnabled: true while the active profile is "power-saver".
  virtual bool isLowPowerModeEnabled() const = 0;
  // Sent after isLowPowerModeEnabled changed.
  Signal<> didChange;

  // The daemon's bus name, object path and interface (power-profiles-daemon as Debian ships it),
  // and the profile that means low power.
  static constexpr const char* busName = "net.hadess.PowerProfiles";
  static constexpr const char* objectPath = "/net/hadess/PowerProfiles";
  static constexpr const char* interfaceName = "net.hadess.PowerProfiles";
  static constexpr const char* lowPowerProfile = "power-saver";

  // The live source on `systemBus` (the process's shared system-bus connection); with none, a
  // source that always reads "not low power".
  static std::unique_ptr<PowerState> live(std::shared_ptr<BusConnection> systemBus);
  // The live source on the process's system-bus connection on `executor`, when the bus can be
  // reached.
  static std::unique_ptr<PowerState> open(MainExecutor& executor);
};

class FakePowerState final : public PowerState {
 public:
  bool isLowPowerModeEnabled() const override { return lowPower_; }
  // Sends didChange when the value changes.
  void setLowPower(bool lowPower) {
    if (lowPower_ == lowPower) return;
    lowPower_ = lowPower;
    didChange.emit();
  }

 private:
  bool lowPower_ = false;
};

}  // namespace vossa::platform
