#pragma once
// One running application as blocking sees it.

#include <Platform/RunningApp.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vossa::blocking {

// Immutable. Equal only when all four fields are: two launches of one application (two process
// identifiers) are two identities.
struct AppIdentity {
  std::string bundleID;  // as the system reports it, case kept
  std::string name;      // the localised name, else the bundle identifier
  std::int32_t pid = 0;
  std::optional<std::string> category;  // the application's category; absent when unreadable

  // The identity of a running application: none without a bundle identifier; named by its
  // localised name, else by its bundle identifier; its category as the workspace read it.
  static std::optional<AppIdentity> from(const platform::RunningApp& app);

  bool operator==(const AppIdentity&) const = default;
};

}  // namespace vossa::blocking

template <>
struct std::hash<vossa::blocking::AppIdentity> {
  std::size_t operator()(const vossa::blocking::AppIdentity& a) const;
};
