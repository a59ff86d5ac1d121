#pragma once
// One running application as the workspace reports it.

#include <cstdint>
#include <optional>
#include <string>

namespace vossa::platform {

// Whether an application shows up as an ordinary one (regular), only through its own windows or
// a status item (accessory), or not at all (prohibited, background processes).
enum class ActivationPolicy { regular, accessory, prohibited };

struct RunningApp {
  std::int32_t pid = 0;
  // The application's identifier (its desktop-entry identity or the alias the product knows it
  // by); absent when the process cannot be tied to an installed application.
  std::optional<std::string> bundleIdentifier;
  std::optional<std::string> localizedName;
  // Where the application is installed (its desktop entry or bundle folder), when known.
  std::optional<std::string> bundlePath;
  // The application's category ("public.app-category.games"), absent when it cannot be read.
  std::optional<std::string> category;
  ActivationPolicy activationPolicy = ActivationPolicy::regular;
  bool isActive = false;
  bool isHidden = false;

  bool operator==(const RunningApp&) const = default;
};

}  // namespace vossa::platform
