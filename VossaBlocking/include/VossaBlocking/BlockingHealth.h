#pragma once
// What blocking can rely on now: accessibility, browser coverage, the login item and the
// keep-alive agent.

#include <VossaBlocking/KnownBrowser.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vossa::blocking {

// The registration of a login item or launch agent. Cases in order.
enum class LoginItemState { enabled, requiresApproval, notRegistered };

// One known browser and how far its tabs are watched. Identified by the browser's identifier;
// the browser is fixed, the state changes.
struct BrowserCoverage {
  enum class State { covered, needsPermission, denied, notCoveredYet };

  KnownBrowser browser;
  State state = State::notCoveredYet;

  const std::string& id() const { return browser.bundleID; }
  bool operator==(const BrowserCoverage&) const = default;
};

// Equatable, not hashable. The browser lists compare element by element in order, so the same
// browsers in another order make a different health.
struct BlockingHealth {
  bool accessibility = false;
  std::vector<BrowserCoverage> browsers;  // every installed known browser, in the table's order
  LoginItemState loginItem = LoginItemState::enabled;
  bool keepAliveRegistered = false;
  std::optional<std::string> failure;  // a failure to show the user; the live service sets none

  // What a service holds until its first check: nothing trusted, no browsers, the login item
  // enabled (so no login-item problem shows before the check), no keep-alive agent, no failure.
  static BlockingHealth unknown() { return {}; }

  bool operator==(const BlockingHealth&) const = default;
};

}  // namespace vossa::blocking

template <>
struct std::hash<vossa::blocking::BrowserCoverage> {
  std::size_t operator()(const vossa::blocking::BrowserCoverage& c) const;
};
