#pragma once
// One application installed on this computer, as the catalogue reports it.
//
// `url` is where the application lies: a bundle folder ("/Applications/Slack.app") or a desktop
// entry file ("/usr/share/applications/org.gnome.Nautilus.desktop"). Equal (and hashed) over all
// fields; the id and the category compare by their keys.

#include <DomainModel/AppID.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vossa::appcore {

struct InstalledApp {
  domain::AppID id;
  std::string name;
  std::optional<std::string> url;
  std::optional<domain::AppCategory> category;

  // What an app list stores of it: the id and the shown name.
  domain::AppRef ref() const { return domain::AppRef{id, name}; }

  bool operator==(const InstalledApp&) const = default;
};

}  // namespace vossa::appcore

template <>
struct std::hash<vossa::appcore::InstalledApp> {
  std::size_t operator()(const vossa::appcore::InstalledApp& app) const noexcept;
};
