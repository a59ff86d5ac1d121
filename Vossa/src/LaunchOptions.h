#pragma once
// The launch configuration. A normal launch fills only `relaunchedAfterQuit`, from the user
// defaults (the "-vossaRelaunchedAfterQuit YES" argument of a relaunch by the keep-alive agent or
// the helper); every other field keeps its default. Demonstration runs set more of it.

#include <DomainModel/RawValue.h>
#include <Foundation/Date.h>
#include <Foundation/UserDefaults.h>
#include <VossaAppCore/GuardSetupStep.h>
#include <VossaAppCore/Seed.h>

#include <optional>
#include <string>
#include <vector>

namespace vossa::appcore {
struct AppEnvironment;
}

namespace vossa::app {

class LivePlatform;

struct LaunchOptions {
  std::optional<appcore::Seed> seed;
  std::optional<Date> now;
  double breathSpeed = 1.0;
  bool relaunchedAfterQuit = false;
  std::optional<std::string> openWindow;
  std::optional<std::string> reach;
  std::optional<std::string> firstRunStep;
  std::optional<std::string> settingsPane;
  std::optional<std::string> shortcutTaken;
  std::optional<std::string> helper;
  std::optional<appcore::GuardSetupStep> guardSetup;
  std::optional<std::string> account;
  std::optional<std::string> switchedOff;

  // The options of a normal launch: the defaults, with the relaunch flag read from `defaults`.
  static LaunchOptions atLaunch(const UserDefaults& defaults);

  // The live environment of a normal run, every service in its live form over `platform` (which
  // must outlive it); no option changes it. A store that cannot be opened leaves its file as it is
  // and the run keeps its data in memory (logged once, category "Store"). Main thread; needs the
  // QApplication.
  appcore::AppEnvironment makeEnvironment(LivePlatform& platform) const;

  bool operator==(const LaunchOptions&) const = default;
};

// What the application makes of a launch's arguments: the links of its own URL scheme, in order,
// and the relaunch flag. "-key value" pairs are settings (the argument domain), never links;
// every other argument means nothing.
struct LaunchArguments {
  std::vector<std::string> links;
  bool relaunchedAfterQuit = false;

  static LaunchArguments parse(const std::vector<std::string>& arguments);

  bool operator==(const LaunchArguments&) const = default;
};

// Whether the text is a URL of the application's scheme (VossaLink::scheme(), in any letter case).
bool isOwnLink(const std::string& text);

}  // namespace vossa::app
